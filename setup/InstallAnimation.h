// Composes the frames of the installation animation by stage: 4 the emblem on the
// plain background (install pressed), 1 and 2 the ripple with the opening finish
// picture, 3 the closing emblem on the product colour, anything else the emblem on
// white. The animation thread calls ComposeFrame in a loop and hands each frame to
// the FramePipeline; what the stage asks of the dialog comes back as a StageAction.
#pragma once

#include "setup/PageGeometry.h"
#include "setup/PixelFrame.h"
#include "setup/RevealDisc.h"
#include "setup/RippleAnimation.h"

struct InstallImages {
    PixelView plainBackground;   // 191
    PixelView finishBackground;  // 185
    PixelView emblem;            // 190
    PixelView frameEmblem;       // 132
    PixelView closingEmblem;     // 133
};

class InstallAnimation {
public:
    static constexpr uint32_t kClosingColour = 0x42237Eu;  // red 66, green 35, blue 126
    static constexpr DWORD kStagePause = 300;

    struct StageAction {
        bool showDownloadPage = false;  // SetPage(1)
        DWORD pauseMs = 0;              // sleep this long after handing the frame over
        bool resetProgress = false;     // installProgress = 0 (the reveal radius is reset here)
    };

    InstallAnimation(const PageGeometry& geometry, const InstallImages& images);

    // `now` is GetTickCount(); `installProgress` 0 to 1000.
    StageAction ComposeFrame(int stage, DWORD now, int installProgress, PixelFrame& frame);

    void ComposeRipple(DWORD now, int installProgress, PixelFrame& frame);
    const RippleAnimation& Ripple() const { return ripple; }
    const RevealDisc& Reveal() const { return reveal; }

private:
    PageGeometry geometry;
    InstallImages images;
    RippleAnimation ripple;
    RevealDisc reveal;
};
