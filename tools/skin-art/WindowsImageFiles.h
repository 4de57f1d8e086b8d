// The Windows forms of the skin's PNG files: device-independent bitmaps for the bitmap
// resources and an icon file for the window icon, as a resource compiler takes them.
#pragma once

#include <string>

// Writes <name>.bmp beside every <name>.png of the folder (icon<id>.png gives
// icon<id>.ico instead). The bitmaps are 24 bits per pixel, except the folder button's
// three states, which are 32 bits per pixel with every alpha byte 0. The files depend
// only on the PNGs' pixels, so writing them again changes nothing.
bool WriteWindowsImageFiles(const std::string& folder);
