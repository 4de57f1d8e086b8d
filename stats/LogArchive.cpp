#include "stats/LogArchive.h"

#include <zip.h>

#include "platform/win32.h"

namespace {

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string TempFolder() {
    wchar_t wide[MAX_PATH + 1] = {0};
    DWORD length = GetTempPathW(MAX_PATH + 1, wide);
    if (length == 0 || length > MAX_PATH) return std::string();
    char narrow[4 * MAX_PATH + 4] = {0};
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr) <= 0)
        return std::string();
    std::string folder = narrow;
    if (!folder.empty() && folder.back() != platform::kPathSeparatorA)
        folder += platform::kPathSeparatorA;
    return folder;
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
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    int added = 0;
    for (const auto& entry : entries) {
        if (!IsFile(entry.first)) continue;
        zip_source_t* source = zip_source_file(archive, entry.first.c_str(), 0, 0);
        if (source == nullptr) continue;
        zip_int64_t index = zip_file_add(archive, entry.second.c_str(), source, ZIP_FL_OVERWRITE);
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
