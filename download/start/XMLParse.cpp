#include "download/start/XMLParse.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cstring>
#include <sstream>

namespace {

// The reader and the tree recurse once per level of nesting, so a broken or hostile text
// of a few hundred kilobytes could exhaust the stack. Manifests nest three levels deep.
constexpr int kMaxNesting = 256;

// Skips past `end` from `at`; the text's size when it never comes.
size_t After(const std::string& text, size_t at, const char* end) {
    size_t found = text.find(end, at);
    return found == std::string::npos ? text.size() : found + std::strlen(end);
}

// Skips a start tag from its "<", quoted attribute values included; *empty tells "<a/>".
size_t AfterStartTag(const std::string& text, size_t at, bool* empty) {
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            *empty = text[i - 1] == '/';
            return i + 1;
        }
    }
    *empty = false;
    return text.size();
}

// Counts as the reader nests: comments, sections, declarations and instructions hold no
// elements. Counting too high only refuses a text that is broken anyway.
bool NestsTooDeep(const std::string& text) {
    int depth = 0;
    size_t i = text.find('<');
    while (i < text.size()) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = After(text, i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = After(text, i + 9, "]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            i = After(text, i + 2, "?>");
        } else if (text.compare(i, 2, "<!") == 0) {
            i = After(text, i + 2, ">");
        } else if (text.compare(i, 2, "</") == 0) {
            depth = depth > 0 ? depth - 1 : 0;
            i = After(text, i + 2, ">");
        } else {
            bool empty = false;
            i = AfterStartTag(text, i, &empty);
            if (!empty && ++depth > kMaxNesting) return true;
        }
        i = text.find('<', i);
    }
    return false;
}

}  // namespace

HRESULT CreateXMLParse(std::shared_ptr<IXMLParse>* out) {
    if (out == nullptr) return E_FAIL;
    *out = std::make_shared<XMLParse>();
    return S_OK;
}

std::string XMLParse::AttributePath(const std::string& key) {
    auto dot = key.rfind('.');
    if (dot == std::string::npos) return "<xmlattr>." + key;
    return key.substr(0, dot) + ".<xmlattr>" + key.substr(dot);
}

bool XMLParse::LoadFromMemory(const char* text, size_t) {
    loaded = false;
    tree.clear();
    if (text == nullptr) return false;
    std::string content(text, std::strlen(text));
    if (NestsTooDeep(content)) return false;
    try {
        std::istringstream stream(std::move(content));
        boost::property_tree::read_xml(stream, tree,
                                       boost::property_tree::xml_parser::trim_whitespace);
        loaded = true;
    } catch (...) {
        tree.clear();
    }
    return loaded;
}

bool XMLParse::GetInt(const std::string& key, int* out) {
    if (out == nullptr) return false;
    try {
        *out = tree.get<int>(AttributePath(key), kMissingInt);
        return *out != kMissingInt;
    } catch (...) {
        *out = 0;
        return false;
    }
}

bool XMLParse::GetString(const std::string& key, std::string* out) {
    if (out == nullptr) return false;
    try {
        *out = tree.get<std::string>(AttributePath(key), kMissingString);
        return *out != kMissingString;
    } catch (...) {
        *out = std::string();
        return false;
    }
}
