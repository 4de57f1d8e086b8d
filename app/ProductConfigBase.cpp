#include "app/ProductConfigBase.h"

void ProductConfigBase::GetButtonColors(COLORREF colors[12]) const {
    const COLORREF orange = RGB(241, 143, 4);
    const COLORREF values[12] = {
        orange,           RGB(255, 255, 255), RGB(255, 255, 255), RGB(215, 215, 215),  // text
        orange,           orange,             orange,             orange,              // border
        RGB(255, 237, 199), orange,           orange,             RGB(215, 0, 215),    // fill
    };
    for (int i = 0; i < 12; ++i) colors[i] = values[i];
}

void ProductConfigBase::GetTextColors(COLORREF colors[4]) const {
    colors[0] = RGB(25, 140, 229);
    colors[1] = RGB(191, 191, 191);
    colors[2] = RGB(55, 55, 55);
    colors[3] = RGB(55, 55, 55);
}
