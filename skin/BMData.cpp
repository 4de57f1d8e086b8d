/*
 * Loads a skin bitmap and keeps both its handle and a pixel copy, freeing the previous ones on a
 * reload.
 */
#include "skin/BMData.h"

#include "skin/SkinBitmap.h"

#include <cstdlib>
#include <cstring>

BMData::~BMData() {
    std::free(pixels);
    if (bitmap) DeleteObject(bitmap);
}

int BMData::Load(int id) {
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    bitmap = LoadSkinBitmap(id);
    if (bitmap == nullptr) return 0;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    std::free(pixels);
    // Four bytes per pixel: a bitmap of 100 by 50 needs 20000 bytes.
    size_t size = static_cast<size_t>(info.bmWidth) * info.bmHeight * 4;
    pixels = static_cast<unsigned char*>(std::malloc(size));
    if (pixels == nullptr) return 0;
    width = info.bmWidth;
    height = info.bmHeight;
    // Bytes that GetBitmapBits does not fill stay zero.
    std::memset(pixels, 0, size);
    GetBitmapBits(bitmap, static_cast<LONG>(size), pixels);
    return bitmap && pixels ? 1 : 0;
}
