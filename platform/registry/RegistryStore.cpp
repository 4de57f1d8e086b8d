/*
 * Keeps registry keys as directories and values as files whose names start with '@'. Names are
 * escaped for the file system and compared without ASCII case, so FindEntry searches the directory
 * listing instead of opening a path directly; reads, writes and deletes all go through it. A value
 * file is a short header with the type, followed by the raw data, and is replaced by way of a
 * temporary file. There is no lock here and no cache: each call looks at the disk again.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/base/WidePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace reg {
namespace {

const char kMagic[4] = {'W', 'R', 'E', 'G'};
// Four bytes of magic and four of type; the data starts right behind them.
const size_t kHeaderSize = 8;

// Folds only A to Z, whatever the locale. Bytes of UTF-8 sequences pass unchanged, so accented
// letters that differ in case are different names.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

// '%', '/' and control characters cannot stand in a file name or would be ambiguous;
// a leading '.' or '@' would clash with "." / ".." / temporary files or value files.
std::string Escape(const std::string& name, bool isKey) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // "a/b%" becomes "a%2Fb%25" and a key named ".x" becomes "%2Ex". Value names need no rule
        // for the first character, since their file name starts with '@' anyway. Escaping '%'
        // itself is what lets Unescape restore the name.
        bool special = c == '%' || c == '/' || c < 0x20 || c == 0x7F ||
                       (isKey && i == 0 && (c == '.' || c == '@'));
        if (special) {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits behind it is kept as it stands, so a folder made by hand
        // still gets a name.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Entry {
    std::string fileName;
    std::string name;  // unescaped
    bool isKey;
};

// Entries come in directory order, so callers that show them must sort. A folder that cannot be
// opened gives an empty list, which makes a root not yet on disk look like an empty key.
std::vector<Entry> ListEntries(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (dirent* e = readdir(dir)) {
        std::string fileName = e->d_name;
        // Leaves out ".", ".." and the ".tmp." files of writes in progress.
        if (fileName.empty() || fileName[0] == '.') continue;
        struct stat st {};
        if (stat((folder + "/" + fileName).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            entries.push_back({fileName, Unescape(fileName), true});
        } else if (S_ISREG(st.st_mode) && fileName[0] == '@') {
            // A file named just "@" is the default value, whose name is empty. Regular files
            // without the '@' are passed over.
            entries.push_back({fileName, Unescape(fileName.substr(1)), false});
        }
    }
    closedir(dir);
    return entries;
}

// The file name of an entry matching `name` without case, preferring the exact spelling.
bool FindEntry(const std::string& folder, const std::string& name, bool isKey,
               std::string& fileName) {
    bool found = false;
    for (const auto& e : ListEntries(folder)) {
        if (e.isKey != isKey || !NamesEqual(e.name, name)) continue;
        fileName = e.fileName;
        found = true;
        // On a case-sensitive file system "Demo" and "demo" can both exist. An exact match ends
        // the search; otherwise the last match in directory order is used.
        if (e.name == name) break;
    }
    return found;
}

LONG FromErrno(int error) { return static_cast<LONG>(ErrorFromErrno(error)); }

bool ParseValue(const std::string& text, Value& value) {
    if (text.size() < kHeaderSize || std::memcmp(text.data(), kMagic, 4) != 0) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data()) + 4;
    // The type is stored lowest byte first, as WriteValue puts it. A file of exactly 8 bytes is a
    // valid value with no data.
    value.type = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 |
                 static_cast<DWORD>(b[2]) << 16 | static_cast<DWORD>(b[3]) << 24;
    value.data.assign(text.begin() + kHeaderSize, text.end());
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    size_t n;
    text.clear();
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

LONG MakeFolder(const std::string& path) {
    // A folder that is already there counts as success, so two processes may create the same key
    // at once.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return ERROR_SUCCESS;
    return FromErrno(errno);
}

}  // namespace

bool NamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string RootFolder(HKEY root) {
    const char* name = nullptr;
    // The root constants are negative LONGs, so as 64-bit pointers they read 0xFFFFFFFF80000002
    // and the like; cutting to 32 bits makes them match the cases.
    switch (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root))) {
        case 0x80000000u:
            name = "HKEY_CLASSES_ROOT";
            break;
        case 0x80000001u:
            name = "HKEY_CURRENT_USER";
            break;
        case 0x80000002u:
            name = "HKEY_LOCAL_MACHINE";
            break;
        case 0x80000003u:
            name = "HKEY_USERS";
            break;
        default:
            return {};
    }
    const char* base = std::getenv("WIN32_STANDIN_REGISTRY");
    // An empty variable counts as unset. It is read at every call, so a change takes effect at
    // once.
    std::string folder = (base && *base) ? base : "/var/lib/win32-standin/registry";
    return folder + "/" + name;
}

bool FindKeyFolder(const std::string& rootFolder, const std::vector<std::string>& parts,
                   std::string& folder) {
    // With no parts the root folder is returned without a look at the disk. Otherwise each level
    // is matched in the folder found before it, and folder is only meaningful when the result is
    // true.
    folder = rootFolder;
    for (const auto& part : parts) {
        std::string fileName;
        if (!FindEntry(folder, part, true, fileName)) return false;
        folder += "/" + fileName;
    }
    return true;
}

LONG CreateKeyFolder(const std::string& rootFolder, const std::vector<std::string>& parts,
                     std::string& folder, bool& created) {
    created = false;
    // The root folder and its parents may not exist yet on a fresh machine.
    std::string prefix;
    // Starts at 1 to step over the leading slash: "/var/lib/x" makes "/var", "/var/lib" and
    // "/var/lib/x" in turn.
    for (size_t pos = 1; pos <= rootFolder.size(); ++pos) {
        if (pos == rootFolder.size() || rootFolder[pos] == '/') {
            LONG status = MakeFolder(rootFolder.substr(0, pos));
            if (status != ERROR_SUCCESS) return status;
        }
    }
    folder = rootFolder;
    for (const auto& part : parts) {
        std::string fileName;
        // An existing level is reused in its stored spelling; only a missing one is made with the
        // caller's. If a later level fails, those already made remain.
        if (!FindEntry(folder, part, true, fileName)) {
            fileName = Escape(part, true);
            LONG status = MakeFolder(folder + "/" + fileName);
            if (status != ERROR_SUCCESS) return status;
            // Set for key levels only; making the root folder does not count as creating a key.
            created = true;
        }
        folder += "/" + fileName;
    }
    return ERROR_SUCCESS;
}

LONG ReadValue(const std::string& folder, const std::string& name, Value& value) {
    std::string fileName, text;
    if (!FindEntry(folder, name, false, fileName)) return ERROR_FILE_NOT_FOUND;
    if (!ReadWholeFile(folder + "/" + fileName, text)) return FromErrno(errno);
    return ParseValue(text, value) ? ERROR_SUCCESS : ERROR_BAD_FORMAT;
}

LONG WriteValue(const std::string& folder, const std::string& name, const Value& value) {
    std::string fileName;
    // An existing value keeps the file name it was first written with, so writing "NAME" over
    // "Name" replaces it and does not add a second one.
    if (!FindEntry(folder, name, false, fileName)) fileName = "@" + Escape(name, false);
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep writers in other processes and threads apart. The file lies in
    // the key's own folder because rename cannot move between file systems, and its leading '.'
    // hides it from ListEntries.
    std::string temp =
        folder + "/.tmp." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));
    std::string text(kMagic, 4);
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<char>((value.type >> shift) & 0xFF);
    text.append(value.data.begin(), value.data.end());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return FromErrno(errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int error = errno;
    // Buffered bytes may reach the disk only at fclose, so its result counts as well; the file is
    // closed even when fwrite failed.
    ok = (std::fclose(f) == 0) && ok;
    // Replacing by rename keeps a reader from ever seeing half a value.
    if (ok && std::rename(temp.c_str(), (folder + "/" + fileName).c_str()) == 0)
        return ERROR_SUCCESS;
    error = errno ? errno : error;
    unlink(temp.c_str());
    return FromErrno(error);
}

LONG DeleteValue(const std::string& folder, const std::string& name) {
    std::string fileName;
    if (!FindEntry(folder, name, false, fileName)) return ERROR_FILE_NOT_FOUND;
    return unlink((folder + "/" + fileName).c_str()) == 0 ? ERROR_SUCCESS : FromErrno(errno);
}

std::vector<std::string> ListSubkeys(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : ListEntries(folder)) {
        if (e.isKey) names.push_back(e.name);
    }
    // Sorting gives the index of RegEnumKeyExA the same meaning from call to call while the keys
    // do not change.
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

std::vector<std::pair<std::string, Value>> ListValues(const std::string& folder) {
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& e : ListEntries(folder)) {
        if (e.isKey) continue;
        Value value;
        std::string text;
        // Files that cannot be read or lack a valid header are left out of the list, while
        // ReadValue reports an error for them.
        if (ReadWholeFile(folder + "/" + e.fileName, text) && ParseValue(text, value)) {
            values.emplace_back(e.name, value);
        }
    }
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
    return values;
}

LONG DeleteKeyFolder(const std::string& folder) {
    auto entries = ListEntries(folder);
    // All entries are checked before the first is removed, so a key refused for its subkeys keeps
    // its values.
    for (const auto& e : entries) {
        if (e.isKey) return ERROR_ACCESS_DENIED;
    }
    for (const auto& e : entries) unlink((folder + "/" + e.fileName).c_str());
    // rmdir takes only an empty folder, so a file that ListEntries passes over makes the delete
    // fail with its error.
    return rmdir(folder.c_str()) == 0 ? ERROR_SUCCESS : FromErrno(errno);
}

}  // namespace reg
}  // namespace platform
