// The resource table behind FindResourceW and friends. The executable links one
// generated table (see resources/); tests may override single entries.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct ResourceEntry {
    const char* type;  // "txt", "xml", ... or "#n" for a numbered type (RT_BITMAP is "#2")
    unsigned id;
    const unsigned char* data;
    size_t size;
};

// Defined by the generated resource library that the executable links.
extern const ResourceEntry kResourceTable[];
extern const size_t kResourceTableSize;

// Replaces (or adds) one entry for the rest of the process; RemoveResource hides one.
void OverrideResource(const std::string& type, unsigned id, const std::string& data);
void RemoveResource(const std::string& type, unsigned id);
void ClearResourceOverrides();

// String resources are the numbered type 6.
constexpr const char* kStringType = "#6";

}  // namespace platform
