/*
 * Moves a finished download from its partial name to its final one, or deletes a partial file that
 * is not needed.
 */
#include "download/transfer/PartialFile.h"

#include "app/ILog.h"
#include "download/transfer/OutputFile.h"
#include "platform/win32.h"

#include <string>

static_assert(std::char_traits<char>::length(PartialFile::kSuffix) == PartialFile::kSuffixLength,
              "the suffix and its length agree");

bool PartialFile::Promote(const std::string& partial, const std::string& finalPath) {
    // Without MOVEFILE_COPY_ALLOWED the system only renames within one volume, which suffices
    // because both names lie side by side.
    if (MoveFileExW(WidePath(partial.c_str()).c_str(), WidePath(finalPath.c_str()).c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
        WriteLog("Download_CheckFinish : the verified file takes its name (%s).\n",
                 finalPath.c_str());
        return true;
    }
    WriteLog("Download_CheckFinish : the verified file cannot take its name (%s), error %u.\n",
             finalPath.c_str(), static_cast<unsigned>(GetLastError()));
    return false;
}

void PartialFile::Discard(const std::string& partial) {
    // A failed delete, whether the file is missing or held open, is neither logged nor reported.
    if (DeleteFileW(WidePath(partial.c_str()).c_str()))
        WriteLog("Download_BeginDownload : removed the partial file (%s).\n", partial.c_str());
}
