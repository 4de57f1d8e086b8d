// The developers' optional settings file, "QelDebugConfig.ini" in Documents. Nothing
// writes it; every key lives in the section "root".
#pragma once

#include <string>

// Documents/QelDebugConfig.ini (the current Documents folder; empty when unknown).
std::wstring DebugSettingsPath();
// The integer `key` of section "root", read only when the file exists; 0 otherwise.
int ReadDebugSetting(const wchar_t* key);
