// The Windows build carries the skin as BMP files (and the window icon as an ICO file)
// beside the PNGs that the stand-in embeds: every bitmap of the resource list has its BMP,
// in the bitmap format the controls expect, with exactly the pixels of its PNG.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kResources = std::string(CV_SOURCE_DIR) + "/resources/";

struct ListEntry {
    std::string type;
    int id;
    std::string file;
};

// Returns the entries of one resource type in list order. Lines that do not have the three fields
// are passed over, and a list that cannot be opened gives no entries, which is why the tests check
// the count first.
std::vector<ListEntry> ListEntries(const std::string& type) {
    std::ifstream list(kResources + "resources.list");
    std::vector<ListEntry> entries;
    std::regex line(R"(^(\S+)\s+(\d+)\s+(\S+)\s*$)");
    std::string text;
    std::smatch m;
    while (std::getline(list, text)) {
        if (std::regex_match(text, m, line) && m[1] == type) entries.push_back({m[1], std::stoi(m[2]), m[3]});
    }
    return entries;
}

// Replaces the last four characters, so the name must end in a dot and three letters: "a.png"
// becomes "a.bmp".
std::string Beside(const std::string& png, const std::string& extension) {
    return png.substr(0, png.size() - 4) + extension;
}

// A file that cannot be opened reads as empty; the size checks of the callers turn that into a
// failure.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads up to four bytes, lowest first, by starting at the highest: 28 00 00 00 gives 40. A
// position past the end throws through at() instead of reading beyond the buffer.
uint32_t Le(const std::vector<unsigned char>& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
    return value;
}

struct Dib {
    // The -1 tells a file that was not understood from an uncompressed one, whose value is 0.
    int width = 0, height = 0, bitsPerPixel = 0, compression = -1;
    std::vector<uint32_t> pixels;  // top-down, 0x00RRGGBB
    bool alphaAllZero = true;
};

Dib ReadBmp(const std::vector<unsigned char>& file) {
    Dib dib;
    // The file header takes 14 bytes and the information header 40, which makes 54; other header
    // sizes are not read, and the result then keeps its defaults.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || Le(file, 14, 4) != 40) return dib;
    size_t offset = Le(file, 10, 4);
    dib.width = static_cast<int32_t>(Le(file, 18, 4));
    // A negative height, meaning rows from the top, leaves the loop without a pass and the pixels
    // empty, so such a file fails the comparison.
    dib.height = static_cast<int32_t>(Le(file, 22, 4));
    dib.bitsPerPixel = static_cast<int>(Le(file, 28, 2));
    dib.compression = static_cast<int>(Le(file, 30, 4));
    int bytes = dib.bitsPerPixel / 8;
    // Rows are padded to four bytes: 622 pixels of three bytes are 1866, stored as 1868.
    size_t row = (static_cast<size_t>(dib.width) * bytes + 3) & ~size_t{3};
    for (int y = 0; y < dib.height; ++y) {
        // The file stores the bottom row first; reading from the last stored row gives the
        // top-down order of GetBitmapBits.
        size_t at = offset + (dib.height - 1 - y) * row;
        for (int x = 0; x < dib.width; ++x, at += bytes) {
            dib.pixels.push_back(Le(file, at, 3));
            if (bytes == 4 && file.at(at + 3) != 0) dib.alphaAllZero = false;
        }
    }
    return dib;
}

// Gives the loaded resource in the same form as Dib::pixels and fills in its measurements. An
// empty result means that it could not be loaded.
std::vector<uint32_t> ResourcePixels(int id, BITMAP* info) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(*info), info) != sizeof(*info)) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(info->bmWidth) * info->bmHeight);
    GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
    for (auto& p : pixels) p &= 0xFFFFFF;
    DeleteObject(bitmap);
    return pixels;
}

TEST(SkinBitmapFilesTest, EveryBitmapHasItsBmpWithThePixelsOfItsPng) {
    // Type 2 is RT_BITMAP. The minimum below keeps an unreadable list from passing with no bitmap
    // compared.
    auto bitmaps = ListEntries("#2");
    ASSERT_GE(bitmaps.size(), 40u);
    for (const auto& entry : bitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(entry.id));
        Dib dib = ReadBmp(ReadFile(kResources + Beside(entry.file, ".bmp")));
        // The folder button's states are the 32-bit bitmaps (alpha unused); all others 24-bit.
        bool thirtyTwo = entry.id >= 169 && entry.id <= 171;
        EXPECT_EQ(dib.bitsPerPixel, thirtyTwo ? 32 : 24);
        EXPECT_EQ(dib.compression, 0);
        EXPECT_TRUE(dib.alphaAllZero);
        BITMAP info{};
        std::vector<uint32_t> expected = ResourcePixels(entry.id, &info);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(dib.width, info.bmWidth);
        EXPECT_EQ(dib.height, info.bmHeight);
        EXPECT_TRUE(dib.pixels == expected) << "the BMP's pixels differ from the PNG's";
    }
}

TEST(SkinBitmapFilesTest, TheWindowIconHasItsIcoFile) {
    auto icons = ListEntries("#14");
    ASSERT_EQ(icons.size(), 1u);
    auto ico = ReadFile(kResources + Beside(icons[0].file, ".ico"));
    // A 6-byte directory and one 16-byte entry come before the image, which begins with a 40-byte
    // header.
    ASSERT_GE(ico.size(), 22u + 40u);
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);  // an icon
    ASSERT_EQ(Le(ico, 4, 2), 1u);  // one image
    EXPECT_EQ(ico[6], 48);
    EXPECT_EQ(ico[7], 48);
    uint32_t size = Le(ico, 14, 4), offset = Le(ico, 18, 4);
    // The image reaches exactly to the end of the file, with nothing missing or left over.
    EXPECT_EQ(offset + size, ico.size());
    EXPECT_EQ(Le(ico, offset, 4), 40u);
    // An icon's header counts both bitmaps in its height: 2 * 48.
    EXPECT_EQ(Le(ico, offset + 8, 4), 96u);  // colour bitmap and mask
}

}  // namespace
