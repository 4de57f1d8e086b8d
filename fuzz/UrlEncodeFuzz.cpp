// URL encoding of page parameters: any bytes survive encoding and decoding, encoded text
// holds only characters that are safe in a query, and the client token never shows in
// the logged form of a page address.
#include "fuzz/FuzzInput.h"
#include "setup/FinishWebPages.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The form decoding a web server applies to a query value; false on a broken escape.
bool UrlDecode(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            *out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) return false;
            int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            *out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            *out += text[i];
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Text(data, size);
    const std::string encoded = UrlEncode(bytes);
    fuzz::Check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789-_.~+%") == std::string::npos,
                "encoded text is safe in a query");
    std::string decoded;
    fuzz::Check(UrlDecode(encoded, &decoded) && decoded == bytes, "decoding gives back the bytes");

    WebPageContext context;
    context.rootName = "Clipvane";
    context.productKey = "clipvane";
    context.channel = "official";
    context.headerVersion = "1.2.2.1";
    context.machineId = "machine";
    context.email = bytes;
    context.clientToken = bytes;
    const std::string address =
        BuildLinkAddress("http://127.0.0.1/help?version=", "1.0.0", context);
    if (!bytes.empty()) {
        fuzz::Check(
            MaskClientToken(address, context).find("client_t=" + encoded) == std::string::npos,
            "the logged address hides the client token");
    }
    return 0;
}
