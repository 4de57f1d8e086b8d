// A bitmap together with a copy of its pixels, for painters that compose frames
// pixel by pixel. Pixels: blue, green, red and an unused byte, rows from the top.
#pragma once

#include "platform/win32.h"

class BMData {
public:
    BMData() = default;
    BMData(const BMData&) = delete;
    BMData& operator=(const BMData&) = delete;
    virtual ~BMData();

    // 1 on success, 0 on failure (an earlier pixel buffer then stays).
    int Load(int id);

    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
};
