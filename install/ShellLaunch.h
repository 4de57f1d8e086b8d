// Starting the installed product, without elevation when we run elevated: the product
// gets the desktop user's rights, taken from the desktop shell's token.
#pragma once

#include "platform/win32.h"

#include <string>

// Member of the Administrators group with the calling thread's token. Under User
// Account Control an administrator's unelevated token is not.
bool IsUserAdmin();

// A primary token duplicated from the desktop shell's process, or nullptr. The caller
// closes it.
HANDLE GetShellUserToken();

// Not elevated: the shell's "open". Elevated: a process created with the shell's token,
// `file` nullptr meaning that `parameters` is the whole command line.
bool LaunchAsShellUser(const wchar_t* file, const wchar_t* parameters, const wchar_t* directory,
                       int showCommand);

// Opens a web address in the desktop user's browser; the shell's result (above 32 when
// started). Elevated, the desktop shell (explorer.exe of the Windows folder) started with
// the shell's token opens it, so the browser never runs with our rights.
int OpenAddressAsShellUser(const std::wstring& address);

// Starts `mainExe` in `installPath`, which is also its working folder, with `arguments`
// and the option and source switches.
// False when the path is too long or the start failed.
bool RunProduct(const std::wstring& installPath, const std::wstring& mainExe,
                const std::string& arguments, const std::string& option, const std::string& source);
