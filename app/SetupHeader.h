// The setup header: a fixed 4096-byte record with the setup's names, version and date,
// and the version resource it is filled from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SetupHeader {
    static constexpr size_t kSize = 4096;
    // Field offsets and widths; a text may use the bytes up to the next field.
    static constexpr size_t kSignature = 0, kSignatureWidth = 8;
    static constexpr size_t kPackageSize = 32;
    static constexpr size_t kKeyName = 121, kKeyNameWidth = 64;
    static constexpr size_t kDisplayName = 185, kDisplayNameWidth = 64;
    static constexpr size_t kVersion = 249, kVersionWidth = 32;
    static constexpr size_t kProductName = 281, kProductNameWidth = 16;
    static constexpr size_t kBuildDate = 297, kBuildDateWidth = 144;
    static constexpr size_t kMainExe = 441, kMainExeWidth = 64;
    static constexpr size_t kMainExe64 = 505, kMainExe64Width = 64;
    static constexpr size_t kProductKey = 569, kProductKeyWidth = 32;

    unsigned char bytes[kSize];

    // The zero-terminated text of a field (at most its width).
    std::string Text(size_t offset, size_t width) const;
    // Writes a zero-terminated text, cut to fit the field with its terminator.
    void SetText(size_t offset, size_t width, const std::string& text);
    uint64_t PackageSize() const;
    void SetPackageSize(uint64_t size);

    std::string KeyName() const { return Text(kKeyName, kKeyNameWidth); }
    std::string DisplayName() const { return Text(kDisplayName, kDisplayNameWidth); }
    std::string Version() const { return Text(kVersion, kVersionWidth); }
    std::string ProductName() const { return Text(kProductName, kProductNameWidth); }
    std::string BuildDate() const { return Text(kBuildDate, kBuildDateWidth); }
};

static_assert(sizeof(SetupHeader) == SetupHeader::kSize, "the header is a fixed record");

// Clears the record and writes the signature "VRmarkPP".
void InitSetupHeader(SetupHeader& header);
// Names from the product configuration and the version "1.0.0.0".
void FillSetupHeader(SetupHeader& header);
// Reads the version resource (504 for the 64-bit product, else 503): `version` is its
// first word, `displayText` the line with "official" in the interface language, and
// the build date in parentheses goes into the header. False when it is missing or
// shorter than 6 characters.
bool ReadVersionResource(SetupHeader& header, std::string& version, std::wstring& displayText);
