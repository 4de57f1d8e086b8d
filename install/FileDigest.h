// MD5 digests as 32 upper-case hexadecimal digits, for the hand-off to the offline
// installer (the progress channel's name, the check of the file before it runs).
#pragma once

#include <string>

std::string Md5HexOfText(const std::string& text);
// Empty when the file cannot be read.
std::string Md5HexOfFile(const std::wstring& path);
// Digests compare without regard to the case of their hexadecimal letters.
bool SameDigest(const std::string& a, const std::string& b);
