/*
 * Treats a 4096-byte block as a record of fixed text fields and a little-endian size, and fills it
 * from the product configuration and an embedded version text. InitSetupHeader clears the entire
 * block, so it has to run before the functions that fill fields. ReadVersionResource stores only
 * the build date in the header; the version and the display text go back to the caller.
 */
#include "app/SetupHeader.h"

#include "app/AnsiText.h"
#include "app/AppInstance.h"
#include "app/ILog.h"
#include "app/ProductConfig.h"
#include "lang/Language.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

constexpr int kOfficialEntry = 56;

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched word is not replaced again and the loop ends. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool LoadVersionText(std::string& text) {
    int id = IsProduct64Bit() ? 504 : 503;
    HINSTANCE instance = GetAppInstance();
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), L"txt");
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = resource ? SizeofResource(instance, resource) : 0;
    if (data == nullptr || size == 0) return false;
    const char* chars = static_cast<const char*>(data);
    // A resource has a size but need not end in a zero, so the copy stops at the first zero or at
    // the end of the data.
    text.assign(chars, std::find(chars, chars + size, '\0'));
    return true;
}

}  // namespace

std::string SetupHeader::Text(size_t offset, size_t width) const {
    const char* start = reinterpret_cast<const char*>(bytes + offset);
    return std::string(start, std::find(start, start + width, '\0'));
}

void SetupHeader::SetText(size_t offset, size_t width, const std::string& text) {
    // One byte stays reserved for the terminator: the 16-byte product name field holds at most 15
    // characters. Clearing the full width first removes the rest of a longer earlier text.
    size_t n = std::min(text.size(), width - 1);
    std::memset(bytes + offset, 0, width);
    std::memcpy(bytes + offset, text.data(), n);
}

uint64_t SetupHeader::PackageSize() const {
    uint64_t size = 0;
    // Starts at the highest byte because the lowest is stored first: the bytes 00 10 followed by
    // six zeros give 0x1000, that is 4096.
    for (int i = 7; i >= 0; --i) size = size << 8 | bytes[kPackageSize + i];
    return size;
}

void SetupHeader::SetPackageSize(uint64_t size) {
    for (int i = 0; i < 8; ++i) bytes[kPackageSize + i] = static_cast<unsigned char>(size >> (8 * i));
}

void InitSetupHeader(SetupHeader& header) {
    std::memset(header.bytes, 0, sizeof(header.bytes));
    // Exactly eight letters are copied; the signature has no terminator of its own.
    std::memcpy(header.bytes + SetupHeader::kSignature, "VRmarkPP", SetupHeader::kSignatureWidth);
}

void FillSetupHeader(SetupHeader& header) {
    auto config = GetProductConfig();
    header.SetText(SetupHeader::kProductName, SetupHeader::kProductNameWidth, config->GetProductName());
    header.SetText(SetupHeader::kKeyName, SetupHeader::kKeyNameWidth, config->GetKeyName());
    header.SetText(SetupHeader::kDisplayName, SetupHeader::kDisplayNameWidth, config->GetProductName());
    header.SetText(SetupHeader::kVersion, SetupHeader::kVersionWidth, "1.0.0.0");
    header.SetText(SetupHeader::kMainExe, SetupHeader::kMainExeWidth, config->GetMainExe());
    header.SetText(SetupHeader::kMainExe64, SetupHeader::kMainExe64Width, config->GetMainExe64());
    header.SetText(SetupHeader::kProductKey, SetupHeader::kProductKeyWidth, config->GetProductKey());
}

bool ReadVersionResource(SetupHeader& header, std::string& version, std::wstring& displayText) {
    std::string text;
    if (!LoadVersionText(text) || text.empty()) {
        WriteLog("Get version error!!\n");
        return false;
    }
    if (text.size() < 6) return false;

    displayText = AnsiToWide(text);
    ReplaceAll(displayText, L"official", GetLangText(kOfficialEntry));

    std::vector<std::string> parts;
    std::istringstream words(text);
    for (std::string word; std::getline(words, word, ' ');) {
        // Repeated blanks yield empty words, which are skipped so that the positions below count
        // real words.
        if (!word.empty()) parts.push_back(word);
    }
    version = parts.empty() ? std::string() : parts[0];
    if (parts.size() >= 3) {
        std::string date = parts[2];
        date.erase(std::remove_if(date.begin(), date.end(), [](char c) { return c == '(' || c == ')'; }), date.end());
        header.SetText(SetupHeader::kBuildDate, SetupHeader::kBuildDateWidth, date);
    }
    return true;
}
