/*
 * Parses XML text into a Boost property tree and looks up attributes in it by dotted key.
 * LoadFromMemory has to succeed first: after a failed load the tree is empty and every lookup
 * reports a missing value.
 */
#include "download/XMLParse.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cstring>
#include <sstream>

HRESULT CreateXMLParse(std::shared_ptr<IXMLParse>* out) {
    if (out == nullptr) return E_FAIL;
    *out = std::make_shared<XMLParse>();
    return S_OK;
}

// Boost keeps attributes in a child node named <xmlattr>, so the last key part moves below it:
// "a.b.c" becomes "a.b.<xmlattr>.c", and a key without a dot names a top-level attribute.
std::string XMLParse::AttributePath(const std::string& key) {
    auto dot = key.rfind('.');
    if (dot == std::string::npos) return "<xmlattr>." + key;
    return key.substr(0, dot) + ".<xmlattr>" + key.substr(dot);
}

bool XMLParse::LoadFromMemory(const char* text, size_t) {
    loaded = false;
    tree.clear();
    if (text == nullptr) return false;
    try {
        // The text is read up to its terminating zero, so it must have one.
        std::istringstream stream(std::string(text, std::strlen(text)));
        boost::property_tree::read_xml(stream, tree,
                                       boost::property_tree::xml_parser::trim_whitespace);
        loaded = true;
    } catch (...) {
        tree.clear();
    }
    return loaded;
}

// An absent or non-numeric attribute yields the default kMissingInt, which stays in *out; a stored
// value equal to it also counts as missing.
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
