// Identifiers that tie statistics to a machine and to one run.
#pragma once

#include <string>

// The network adapters' hardware addresses, sorted and joined by ":"; cached for the
// process once non-empty.
std::string GetMachineId();
// A fresh 32-character upper-case hexadecimal identifier.
std::string NewRunId();

bool IsPciConnection(const std::string& adapterName);
bool IsPhysicalClass(const std::string& adapterName);
std::string FirstThreeAddresses();
std::string SortAddresses(const std::string& text);

// Forgets the cached identity so that tests can compute it again from other adapters.
void ResetMachineIdCacheForTesting();
