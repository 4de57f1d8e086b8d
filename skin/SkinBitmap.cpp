/*
 * Loads bitmaps from the executable's resources; the caller deletes each handle.
 */
#include "skin/SkinBitmap.h"

HBITMAP LoadSkinBitmap(int id) {
    return LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}
