// The constant string tables of the interface languages: one table per language, each
// a list of (key, text) pairs plus the language's code and first-page layout widths.
#pragma once

#include <cstddef>

struct LangEntry {
    unsigned key;
    const wchar_t* text;
};

struct LangTable {
    const char* code;
    const LangEntry* entries;
    size_t count;
    int widths[5];
};

// Every key from 0 to kLangKeyCount - 1 has the same meaning in every table.
constexpr unsigned kLangKeyCount = 101;

extern const LangTable kEnglishTable;
extern const LangTable kChineseSimplifiedTable;
extern const LangTable kChineseTraditionalTable;
extern const LangTable kCzechTable;
extern const LangTable kGermanTable;
extern const LangTable kSpanishTable;
extern const LangTable kFrenchTable;
extern const LangTable kHungarianTable;
extern const LangTable kItalianTable;
extern const LangTable kJapaneseTable;
extern const LangTable kDutchTable;
extern const LangTable kNorwegianTable;
extern const LangTable kPolishTable;
extern const LangTable kPortugueseTable;
extern const LangTable kRussianTable;
extern const LangTable kSwedishTable;

// Keys that no window shows. They stay in every table so that a key keeps one meaning
// everywhere, and they read the same in every language.
#define CV_LANG_UNSHOWN_ENTRIES                                                                   \
    {5, L"Installation folder"}, {10, L"Cancel"}, {15, L"Back"}, {16, L"Change"},                 \
        {18, L"Make New Folder"}, {21, L"Retry"}, {23, L"Installing..."},                         \
        {24, L"Installation complete"}, {25, L"Installation failed"},                             \
        {26, L"Preparing installation..."}, {27, L"Time remaining"}, {28, L"Download speed"},     \
        {29, L"Downloaded"}, {30, L"Verifying files..."}, {31, L"Connecting to server..."},       \
        {32, L"Please wait..."}, {34, L"Administrator rights are required."},                     \
        {37, L"The installation folder cannot be created."},                                      \
        {38, L"The selected folder is not writable."}, {39, L"The path is too long."},            \
        {40, L"Please choose another folder."}, {41, L"Network connection error."},               \
        {42, L"The download server is busy."}, {43, L"The downloaded file is damaged."},          \
        {44, L"The installer could not be started."}, {47, L"Unknown error."},                    \
        {50, L"Download complete"}, {51, L"Download paused"}, {52, L"Resuming download..."},      \
        {57, L"recommended"}, {59, L"Cancel installation"}, {60, L"Install"}, {61, L"Uninstall"}, \
        {62, L"Repair"}, {63, L"Update"}, {64, L"Finish"}, {65, L"Next"}, {66, L"Skip"},          \
        {67, L"Help"}, {68, L"Settings"}, {69, L"Language"}, {70, L"Version"}, {71, L"Size"},     \
        {72, L"Free space"}, {73, L"Required space"}, {74, L"MB"}, {75, L"GB"}, {76, L"KB/s"},    \
        {77, L"MB/s"}, {78, L"seconds"}, {                                                        \
        79, L"minutes"                                                                            \
    }
// The last unshown keys; the Norwegian table does without them.
#define CV_LANG_UNSHOWN_ENTRIES_TAIL                                                          \
    {80, L"hours"}, {81, L"Error"}, {82, L"Warning"}, {83, L"Information"}, {84, L"Details"}, \
        {85, L"Privacy Policy"}, {86, L"Terms of Service"}, {87, L"Contact Support"}, {       \
        88, L"Learn more"                                                                     \
    }
