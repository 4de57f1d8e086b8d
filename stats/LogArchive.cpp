#include "stats/LogArchive.h"

#include <zip.h>

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

#include <cstdio>
#include <memory>

namespace {

std::string TempFolder() {
    wchar_t wide[MAX_PATH + 1] = {0};
    DWORD length = GetTempPathW(MAX_PATH + 1, wide);
    if (length == 0 || length > MAX_PATH) return std::string();
    std::string folder = WideToUtf8(wide);
    if (!folder.empty() && folder.back() != platform::kPathSeparatorA)
        folder += platform::kPathSeparatorA;
    return folder;
}

// At most LogArchive::kMaxEntryBytes of a plain file; false when it is missing, a folder or
// a link, or cannot be read. What is left out is logged under the entry's name.
bool ReadEntry(const std::string& path, const std::string& name, std::string* data) {
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    // Anyone can put a link where the file is expected, to a file the user never meant to send.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        WriteLog("Log archive : %s: a link, left out.\n", name.c_str());
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenNarrowPath(path.c_str(), L"rb"), &std::fclose);
    if (!file) return false;
    data->resize(LogArchive::kMaxEntryBytes);
    data->resize(std::fread(&(*data)[0], 1, data->size(), file.get()));
    long long beyond = 0;
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) beyond += n;
    if (beyond > 0) {
        WriteLog("Log archive : %s: the %lld bytes after its first %lld bytes were left out.\n",
                 name.c_str(), beyond, static_cast<long long>(LogArchive::kMaxEntryBytes));
    }
    return true;
}

}  // namespace

LogArchive::Entries LogArchive::CloseReportEntries(const std::string& logPath) {
    Entries entries;
    std::string temp = TempFolder();
    if (!temp.empty()) entries.emplace_back(temp + "devcon.log", "devcon.log");
    entries.emplace_back(logPath, "install.log");
    return entries;
}

bool LogArchive::Create(const std::string& zipPath, const Entries& entries) {
    int error = 0;
    // libzip takes the name as UTF-8 and opens it with wide-character calls on Windows.
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    // The archive reads its sources when it is closed: the bytes stay here until then.
    std::vector<std::string> contents(entries.size());
    int added = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!ReadEntry(entries[i].first, entries[i].second, &contents[i])) continue;
        zip_source_t* source =
            zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
        if (source == nullptr) continue;
        zip_int64_t index =
            zip_file_add(archive, entries[i].second.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        ++added;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return added > 0;
}
