// Where the install log lives: install.log in the folder Log of the product's folder
// path under the user's Documents folder.
#pragma once

#include <string>

// The Log folder; every missing folder of it is created.
std::wstring InstallLogFolder();
std::wstring InstallLogPath();
