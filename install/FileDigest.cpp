/*
 * Produces MD5 texts for a string or a file through the digest helpers and compares two such
 * texts.
 */
#include "install/FileDigest.h"

#include "app/AnsiText.h"
#include "download/verify/Md5Digest.h"

#include <cctype>

std::string Md5HexOfText(const std::string& text) {
    return Md5TextOfBuffer(text.data(), text.size());
}

std::string Md5HexOfFile(const std::wstring& path) {
    unsigned char digest[kMd5Size];
    if (!Md5OfNamedFile(WideToUtf8(path).c_str(), digest)) return std::string();
    return Md5UpperText(digest);
}

bool SameDigest(const std::string& a, const std::string& b) {
    // An empty text matches nothing, not even another empty one, so two files that could not be
    // read do not count as equal.
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
