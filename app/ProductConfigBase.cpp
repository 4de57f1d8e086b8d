#include "app/ProductConfigBase.h"

void ProductConfigBase::GetButtonColors(COLORREF colors[12]) const {
    const COLORREF orange = RGB(241, 143, 4);
    // Disabled (the licence not accepted): a light grey plate with a grey outline and
    // mid-grey text, which reads as unavailable; any brand or bright colour there would
    // look more clickable than the enabled button.
    const COLORREF greyText = RGB(160, 160, 160), greyBorder = RGB(215, 215, 215),
                   greyFill = RGB(242, 242, 242);
    // clang-format off
    const COLORREF values[12] = {
        orange,             RGB(255, 255, 255), RGB(255, 255, 255), greyText,    // text
        orange,             orange,             orange,             greyBorder,  // border
        RGB(255, 237, 199), orange,             orange,             greyFill,    // fill
    };
    // clang-format on
    for (int i = 0; i < 12; ++i) colors[i] = values[i];
}

void ProductConfigBase::GetTextColors(COLORREF colors[4]) const {
    colors[0] = RGB(25, 140, 229);
    colors[1] = RGB(191, 191, 191);
    colors[2] = RGB(55, 55, 55);
    colors[3] = RGB(55, 55, 55);
}
