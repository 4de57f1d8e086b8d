/*
 * Turns the PNG files of one folder into BMP and ICO files beside them. The exported function
 * lists and sorts the PNGs, decodes each through cairo, and picks the format and bit depth from
 * the file's name. The encoders build a whole file in a byte vector from shared helpers for the
 * info header and the pixel rows, and only then is it written to disk. A PNG that fails is
 * reported and skipped; the rest are still converted, but the result becomes false.
 */
#include "tools/skin-art/WindowsImageFiles.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The folder button's states are 32-bit bitmaps; every other bitmap has 24 bits.
const std::set<std::string> kThirtyTwoBitImages = {"169", "170", "171"};

// Low byte first, as the BMP and ICO formats need on any host: 0x1234 becomes 34 12. Bits above
// the sixteenth are dropped.
void Put16(Bytes& out, unsigned value) {
    out.push_back(value & 0xff);
    out.push_back((value >> 8) & 0xff);
}

// The low half goes first, so the four bytes are little-endian too: 54 becomes 36 00 00 00 in hex.
void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// BITMAPINFOHEADER without compression and without a colour table.
void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, uint32_t imageSize) {
    // The header's own size in bytes; the fields below must add up to it.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which is the order BottomUpPixels produces.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bitsPerPixel);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    // Horizontal and vertical resolution, colours used and important colours, all left at zero.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

// The surface's rows bottom-up, blue, green, red (and a fourth byte of `alpha` for 32
// bits per pixel), each row padded to a multiple of four bytes.
Bytes BottomUpPixels(cairo_surface_t* surface, int bitsPerPixel, unsigned char alpha) {
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rounds up to a multiple of four: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel / 8 + 3) & ~size_t{3};
    Bytes pixels;
    pixels.reserve(rowBytes * height);
    for (int y = height - 1; y >= 0; --y) {
        // Rows are found by cairo's stride, which may be wider than the pixels need.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        size_t start = pixels.size();
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = row[x];
            pixels.push_back(pixel & 0xff);
            pixels.push_back((pixel >> 8) & 0xff);
            pixels.push_back((pixel >> 16) & 0xff);
            // The source's own alpha in the top byte is not used; the caller's constant takes its
            // place.
            if (bitsPerPixel == 32) pixels.push_back(alpha);
        }
        // Fills the row up with zeros, one byte in the 5-pixel example.
        pixels.resize(start + rowBytes, 0);
    }
    return pixels;
}

// The pixels come first because the file header states the total size. A 5 by 2 image at 24 bits
// has 32 pixel bytes, so the size is 86 and the pixels start at offset 54.
Bytes EncodeBmp(cairo_surface_t* surface, int bitsPerPixel) {
    Bytes pixels = BottomUpPixels(surface, bitsPerPixel, 0);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(14 + 40 + pixels.size()));
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                  bitsPerPixel, static_cast<uint32_t>(pixels.size()));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// An icon file with one 32-bit image: the colour bitmap (opaque) and an empty AND mask.
Bytes EncodeIco(cairo_surface_t* surface) {
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    Bytes colour = BottomUpPixels(surface, 32, 0xff);
    // The mask has one bit per pixel, in rows padded to 32 bits: a width of 48 gives 79 / 32 = 2
    // words, or 8 bytes.
    size_t maskRow = ((width + 31) / 32) * 4;
    Bytes image;
    // The icon format counts the colour rows and the mask rows together here, hence the doubled
    // height; the directory entry below carries the real one.
    PutInfoHeader(image, width, height * 2, 32, static_cast<uint32_t>(colour.size() + maskRow * height));
    image.insert(image.end(), colour.begin(), colour.end());
    // Zero mask bits make every pixel come from the colour bitmap.
    image.resize(image.size() + maskRow * height, 0);

    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // an icon
    Put16(out, 1);  // one image
    // One byte cannot hold 256, so the format writes it as 0.
    out.push_back(width >= 256 ? 0 : width);
    out.push_back(height >= 256 ? 0 : height);
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(image.size()));
    // The image starts after the 6-byte directory and its single 16-byte entry.
    Put32(out, 6 + 16);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so a write that fails late still shows in the test below.
    out.close();
    if (out) return true;
    std::fprintf(stderr, "skin_art: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

bool WriteWindowsImageFiles(const std::string& folder) {
    std::vector<std::filesystem::path> pngs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".png") pngs.push_back(entry.path());
    }
    // A folder that cannot be opened leaves the loop above without entries and is told apart from
    // an empty one here; an empty folder succeeds with 0 files.
    if (error) {
        std::fprintf(stderr, "skin_art: cannot list %s\n", folder.c_str());
        return false;
    }
    // Directory order is unspecified; sorting makes the order of work and messages repeatable.
    std::sort(pngs.begin(), pngs.end());
    bool ok = true;
    int written = 0;
    for (const auto& png : pngs) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
        // On failure cairo returns an error surface, not null, so the status is what tells, and
        // destroying it is still correct.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "skin_art: cannot read %s\n", png.c_str());
            cairo_surface_destroy(surface);
            ok = false;
            continue;
        }
        std::string name = png.stem().string();
        std::filesystem::path target = png;
        // Only a name that starts with "icon" counts: icon5.png becomes icon5.ico, while 169.png
        // becomes a 32-bit 169.bmp.
        bool icon = name.rfind("icon", 0) == 0;
        target.replace_extension(icon ? ".ico" : ".bmp");
        Bytes bytes = icon ? EncodeIco(surface)
                           : EncodeBmp(surface, kThirtyTwoBitImages.count(name) ? 32 : 24);
        cairo_surface_destroy(surface);
        if (WriteFile(target, bytes)) {
            ++written;
        } else {
            ok = false;
        }
    }
    std::printf("skin_art: %d Windows image files written to %s\n", written, folder.c_str());
    return ok;
}
