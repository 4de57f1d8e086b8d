/*
 * Reads a ZIP archive with libzip, either its directory or the bytes of one entry. Both public
 * calls open the file anew through the same helper and hold it in a handle that releases it on
 * each return path, so nothing is kept between calls.
 */
#include "LogArchive.h"

#include <zip.h>

#include <memory>

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle Open(const std::string& path, std::string* error) {
    int code = 0;
    // ZIP_CHECKCONS asks for extra consistency checks, so an archive that fails them is refused
    // here, before its entries are read.
    ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive && error != nullptr) {
        zip_error_t failure;
        // With no archive to ask, the message has to be built from the code; it is copied before
        // zip_error_fini releases what it may point to.
        zip_error_init_with_code(&failure, code);
        *error = zip_error_strerror(&failure);
        zip_error_fini(&failure);
    }
    return archive;
}

}  // namespace

bool LogArchive::List(const std::string& path, std::vector<Entry>* entries, std::string* error) {
    ZipHandle archive = Open(path, error);
    if (!archive) return false;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Entries are appended, so those listed before a failing one stay in the vector.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            *error = zip_strerror(archive.get());
            return false;
        }
        Entry entry;
        entry.name = (stat.valid & ZIP_STAT_NAME) ? stat.name : "?";
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry.compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        entries->push_back(entry);
    }
    return true;
}

bool LogArchive::Read(const std::string& path, const std::string& name, std::string* content) {
    ZipHandle archive = Open(path, nullptr);
    if (!archive) return false;
    zip_stat_t stat;
    if (zip_stat(archive.get(), name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    // Declared after the archive handle and so destroyed first: the entry is closed while its
    // archive is still open.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen(archive.get(), name.c_str(), 0), zip_fclose);
    if (!file) return false;
    content->assign(static_cast<size_t>(stat.size), '\0');
    zip_int64_t got = zip_fread(file.get(), content->data(), stat.size);
    return got == static_cast<zip_int64_t>(stat.size);
}
