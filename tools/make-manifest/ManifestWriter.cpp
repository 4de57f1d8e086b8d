/*
 * Builds the manifest XML as one string in memory, from the header attributes through the mirror
 * list to the hash list. Each list states its number of entries and numbers its items from zero,
 * so both must be written in the order the content holds them.
 */
#include "tools/make-manifest/ManifestWriter.h"

namespace makemanifest {

namespace {

// Works character by character, so the ampersand of an entity just added is not escaped again.
// Apostrophes can stay because values are written in double quotes.
std::string EscapeAttribute(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Item(size_t index, const std::string& value) {
    return "    <item_" + std::to_string(index) + " value=\"" + EscapeAttribute(value) + "\"/>\n";
}

}  // namespace

std::string WriteManifestXml(const ManifestContent& content) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    xml += "<download version=\"" + std::to_string(content.version) + "\" size=\"" +
           std::to_string(content.digest.size) + "\" name=\"" + EscapeAttribute(content.name) +
           "\">\n";
    xml += "  <url size=\"" + std::to_string(content.urls.size()) + "\">\n";
    for (size_t i = 0; i < content.urls.size(); ++i) xml += Item(i, content.urls[i]);
    xml += "  </url>\n";
    // The extra one is the whole-file digest: three chunks give size="4" with item_0 for the file
    // and item_1 to item_3 for the chunks.
    xml += "  <hash size=\"" + std::to_string(1 + content.digest.chunks.size()) + "\">\n";
    xml += Item(0, content.digest.whole);
    for (size_t j = 0; j < content.digest.chunks.size(); ++j) {
        xml += Item(j + 1, content.digest.chunks[j]);
    }
    xml += "  </hash>\n";
    xml += "</download>\n";
    return xml;
}

}  // namespace makemanifest
