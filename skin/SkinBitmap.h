// Skin bitmaps by resource id, and their ids.
#pragma once

#include "platform/win32.h"

// Loads bitmap resource `id` of the executable; a new handle on every call, or null.
HBITMAP LoadSkinBitmap(int id);

namespace skin {

enum BitmapId {
    kEmblemFrameA = 132,
    kEmblemFrameB = 133,
    kLogo = 138,
    kLogoOnColour = 139,
    kCloseNormal = 140,
    kClosePressed = 142,
    kCloseHover = 143,
    kMinimizeNormal = 144,
    kMinimizePressed = 146,
    kMinimizeHover = 147,
    kFinishCloseNormal = 148,
    kFinishMinimizeNormal = 149,
    kFinishMinimizePressed = 150,
    kFinishMinimizeHover = 151,
    kCheckNormal = 157,
    kCheckHover = 158,
    kCheckedNormal = 159,
    kCheckedHover = 160,
    kArrowClosedNormal = 165,
    kArrowClosedHover = 166,
    kArrowOpenNormal = 167,
    kArrowOpenHover = 168,
    kFolderPressed = 169,
    kFolderHover = 170,
    kFolderNormal = 171,
    kBoxButtonHover = 174,
    kWarningIcon = 175,
    kBoxButtonNormal = 176,
    kBoxButtonPressed = 177,
    kBoxCloseHover = 178,
    kBoxCloseNormal = 179,
    kBoxClosePressed = 180,
    kGreyEmblem = 182,
    kRingEmblem = 183,
    kFinishBackground = 185,
    kLogo64 = 187,
    kLogoOnColour64 = 188,
    kEmblem = 190,
    kPlainBackground = 191,
    kQuestionIcon = 192,
};

}  // namespace skin
