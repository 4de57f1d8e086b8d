// Base64 as the cache file uses it: any bytes survive encoding and decoding, and any
// text decodes without reading or writing out of bounds.
#include "fuzz/FuzzInput.h"
#include "stats/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Text(data, size);
    const std::string encoded = Base64Encode(bytes);
    fuzz::Check(encoded.size() == (size + 2) / 3 * 4, "encoding has the standard length");
    fuzz::Check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789+/=") == std::string::npos,
                "encoding uses the alphabet only");
    fuzz::Check(Base64Decode(encoded) == bytes, "decoding gives back the bytes");

    const std::string decoded = Base64Decode(bytes);
    fuzz::Check(decoded.size() <= size / 4 * 3 + 2, "decoding never grows the text");
    return 0;
}
