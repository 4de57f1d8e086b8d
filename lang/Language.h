// The interface language: selection and the string tables.
#pragma once

#include <string>

// Stores the product name (when given) and selects the language of `languageId`, or
// of the system when its low 16 bits are 0. Returns 1.
int SelectLanguage(const wchar_t* productName, unsigned languageId);
// The entry's text in the selected language with "__PRODUCT_NAME__" replaced. The text
// stays valid for the life of the process, whatever other threads request meanwhile.
// "UnKnow" for a key outside the table.
const wchar_t* GetLangString(int key);
// The same text as an owned copy, for callers on threads that share a key.
std::wstring GetLangText(int key);
// Layout width 0..4 of the selected language; 0 otherwise.
int GetLanguageWidth(int index);
// "ENU", "CHS", ... of the selected language.
std::string GetLanguageCode();
bool IsJapaneseSystem();
// Back to the state before the first selection (product name "Demo", nothing
// selected), for tests. Texts handed out earlier stay valid.
void ResetLanguageForTesting();
