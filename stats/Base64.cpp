/*
 * Converts between bytes and Base64 text using OpenSSL's block functions. Decoding cuts the text
 * at the first foreign character, completes the last group and trims the surplus bytes; empty
 * input and failed decoding both give an empty string.
 */
#include "stats/Base64.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace {

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::string Base64Encode(const std::string& data) {
    if (data.empty()) return std::string();
    // Five bytes need two groups, 8 characters, plus one for the terminating zero EVP_EncodeBlock
    // writes.
    std::vector<unsigned char> out(4 * ((data.size() + 2) / 3) + 1);
    int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<int>(data.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
}

std::string Base64Decode(const std::string& text) {
    size_t valid = 0;
    while (valid < text.size() && InAlphabet(text[valid])) ++valid;
    // A trailing group of 2 or 3 characters carries 1 or 2 bytes; a lone character none.
    size_t tail = valid % 4;
    size_t tailBytes = tail == 2 ? 1 : tail == 3 ? 2 : 0;
    std::string padded = text.substr(0, valid - tail);
    // 'A' stands for six zero bits, so "TWE" becomes "TWEA" and decodes to three bytes, of which
    // length keeps two.
    if (tailBytes > 0) padded += text.substr(valid - tail, tail) + std::string(4 - tail, 'A');
    if (padded.empty()) return std::string();
    std::vector<unsigned char> out(padded.size() / 4 * 3 + 1);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(padded.data()),
                                  static_cast<int>(padded.size()));
    if (written < 0) return std::string();
    size_t length = (valid - tail) / 4 * 3 + tailBytes;
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}
