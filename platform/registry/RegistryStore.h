// The file-backed half of the registry: one folder per key, one file per value.
// Key folders carry the key's name (escaped where a file name cannot hold it); value
// files are "@" followed by the escaped value name, "@" alone being the default value.
// Names compare without regard to ASCII case, as on Windows.
#pragma once

#include "platform/win32.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace reg {

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

bool NamesEqual(const std::string& a, const std::string& b);

// The folder of a predefined root key; empty for a handle that is not one.
std::string RootFolder(HKEY root);

// Follows `parts` from `rootFolder`, matching each name without case. False when a
// key on the way does not exist.
bool FindKeyFolder(const std::string& rootFolder, const std::vector<std::string>& parts,
                   std::string& folder);
// As FindKeyFolder, creating missing keys with the given spelling.
LONG CreateKeyFolder(const std::string& rootFolder, const std::vector<std::string>& parts,
                     std::string& folder, bool& created);

LONG ReadValue(const std::string& folder, const std::string& name, Value& value);
LONG WriteValue(const std::string& folder, const std::string& name, const Value& value);
LONG DeleteValue(const std::string& folder, const std::string& name);
// Subkey names, ordered without case as the registry enumerates them.
std::vector<std::string> ListSubkeys(const std::string& folder);
std::vector<std::pair<std::string, Value>> ListValues(const std::string& folder);
// Removes a key that has no subkeys, with its values.
LONG DeleteKeyFolder(const std::string& folder);

}  // namespace reg
}  // namespace platform
