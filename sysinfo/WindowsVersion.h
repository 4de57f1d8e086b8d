// Stateless queries about the running Windows.
#pragma once

#include <string>

void GetOsVersion(unsigned& major, unsigned& minor, unsigned& build);
// "win11", "win10", "win8.1", "win8", "win7", "vista", "unknown" or "xp".
std::string GetVersionLabel();
// One bit per system generation, to test against the product's supported systems.
int GetVersionClass();
// The same bit for a given version.
int VersionClassOf(unsigned major, unsigned minor, unsigned build);
bool IsWin7OrLater();
bool IsVistaOrLater();
bool Is64BitSystem();
