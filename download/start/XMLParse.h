// The document interface on Boost's property tree and its XML reader.
#pragma once

#include "download/start/IXMLParse.h"

#include <boost/property_tree/ptree.hpp>

class XMLParse : public IXMLParse {
public:
    XMLParse() = default;
    XMLParse(const XMLParse&) = delete;
    XMLParse& operator=(const XMLParse&) = delete;

    bool LoadFromMemory(const char* text, size_t length) override;
    bool GetInt(const std::string& key, int* out) override;
    bool GetString(const std::string& key, std::string* out) override;

    // "a.b.c" becomes "a.b.<xmlattr>.c", the tree's path of attribute c of element a/b.
    static std::string AttributePath(const std::string& key);

private:
    boost::property_tree::ptree tree;
    bool loaded = false;
};
