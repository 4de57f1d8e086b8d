// English interface texts and first-page layout widths.
#include "lang/StringTable.h"

namespace {

// Maps each key to its English text and ties the list to its language code and widths in one
// constant table. Two texts name buttons: "OK" in key 17 has to match key 11, while "Yes" in key
// 89 refers to the Windows account control dialog and so follows the wording of Windows, not key
// 19. Key 95 ends in a colon because it introduces the log details. A new text needs the same new
// key in the other tables, and a key of 101 or more also needs a larger kLangKeyCount.
const LangEntry kEntries[] = {
    {0, L"Click to Install"},
    {1, L"Custom"},
    {2, L"Accept"},
    {3, L"User License Agreement"},
    {4, L"Create a desktop shortcut"},
    {6, L"Browse..."},
    {7, L"Join"},
    {8, L"User Experience Improvement Program"},
    {9, L"Start __PRODUCT_NAME__"},
    {11, L"OK"},
    {12, L"Close"},
    {13, L"Minimize"},
    {14, L"Try Again"},
    {17, L"Select a folder from the list below, and then click OK."},
    {19, L"Yes"},
    {20, L"No"},
    {22, L"Abort"},
    {33, L"__PRODUCT_NAME__ does not support your current operating system."},
    {35, L"There is not enough free space on the selected drive."},
    {36,
     L"Oops! This version of __PRODUCT_NAME__ only works on 64-bit operating system. Please "
     L"download and install the 32-bit version."},
    {45,
     L"Download failed, please retry or download the offline installer from www.clipvane.example."},
    {46,
     L"The Online Installer is out of date, please download the latest version at "
     L"www.clipvane.example."},
    {48, L"Checking data, please wait..."},
    {49, L"Gathering download information..."},
    {53, L"Installation will start automatically in XXX seconds."},
    {54, L"Downloading setup file..."},
    {55, L"Start __PRODUCT_NAME__ when installation finishes"},
    {56, L"official"},
    {58, L"Continue"},
    {89,
     L"To install __PRODUCT_NAME__, you need to approve and select \"Yes\" on the UAC (User "
     L"Account Control) popup dialog. "},
    {90,
     L"__PRODUCT_NAME__ will access and save only for the installation files, it's safe and "
     L"secure."},
    {91, L"Would you like to continue to install __PRODUCT_NAME__ now?"},
    {92, L"Are you sure to cancel the process? If so, the installation will be stopped."},
    {93,
     L"The installation folder is not valid. Please enter a full folder path without any of these "
     L"characters: \" < > | ? *"},
    {94, L"The installation folder path is too long. Please choose a shorter path."},
    {95, L"The installation of __PRODUCT_NAME__ failed. Details are in the install log:"},
    {96, L"The installation folder cannot be created or written to. Please choose another folder."},
    {97,
     L"The downloaded installer changed after it was checked, so it was not started. Please try "
     L"again."},
    {98,
     L"__PRODUCT_NAME__ cannot be installed in a drive's top folder, the Windows folder or a "
     L"linked folder. Please choose another folder."},
    {99,
     L"__PRODUCT_NAME__ cannot be installed in a network folder. Please choose a folder on this "
     L"computer."},
    {100,
     L"Are you sure to close the setup? The installation already under way will finish by itself, "
     L"and nothing will be started afterwards."},
    CV_LANG_UNSHOWN_ENTRIES,
    CV_LANG_UNSHOWN_ENTRIES_TAIL,
};

}  // namespace

// The initializer fills LangTable by position: code, entries, count, then widths. The widths have
// no names, so their order alone carries their meaning, and two swapped numbers would still
// compile. Leaving one out would also compile and set the last width to 0, while a sixth number
// would be an error.
const LangTable kEnglishTable = {
    "ENU", kEntries, sizeof(kEntries) / sizeof(kEntries[0]), {75, 165, 55, 320, 240}};
