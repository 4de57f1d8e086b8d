// Fixed geometry of the setup window's pages: the design size, the emblem's place and
// the centre and radii of the installation animation.
#pragma once

#include "platform/win32.h"

struct PageGeometry {
    static constexpr int kDesignWidth = 622;
    static constexpr int kDesignHeight = 405;
    static constexpr int kEmblemSize = 311;
    // The options panel adds this much below the design height.
    static constexpr int kOptionsHeight = 175;

    int width = kDesignWidth;
    int height = kDesignHeight;
    POINT centre{};        // ripple centre C, the install button's middle
    POINT emblem{};        // top-left corner of the emblem
    int fullRadius = 0;    // A: whole part of the distance from C to the window's corner
    int emblemRadius = 0;  // E: whole part of the distance from C to the emblem's corner

    static PageGeometry Make(int width, int height);
};
