/*
 * Draws one animation frame per call, chosen by the stage number, and returns what the caller has
 * to do next. Stages 1 to 3 return the default action, which asks for nothing.
 */
#include "setup/InstallAnimation.h"

InstallAnimation::InstallAnimation(const PageGeometry& geometry, const InstallImages& images)
    : geometry(geometry),
      images(images),
      ripple(geometry.width, geometry.height, geometry.centre),
      reveal(geometry.fullRadius) {}

InstallAnimation::StageAction InstallAnimation::ComposeFrame(int stage, DWORD now,
                                                             int installProgress,
                                                             PixelFrame& frame) {
    StageAction action;
    const POINT place = geometry.emblem;
    if (stage == 1 || stage == 2) {
        ComposeRipple(now, installProgress, frame);
    } else if (stage == 3) {
        frame.Fill(kClosingColour);
        frame.CopyImageExcept(images.closingEmblem, place.x + 50, place.y, kClosingColour);
    } else {
        if (stage == 4) {
            frame.CopyFrom(images.plainBackground);
            frame.CopyImage(images.emblem, place.x, place.y);
        } else {
            frame.Fill(0xFFFFFFu);
            frame.CopyImage(images.frameEmblem, place.x, place.y);
        }
        // Requested again on every call while the stage lasts, and the reveal is reset each time
        // too.
        action.showDownloadPage = true;
        action.pauseMs = kStagePause;
        action.resetProgress = true;
        reveal.Reset();
    }
    return action;
}

void InstallAnimation::ComposeRipple(DWORD now, int installProgress, PixelFrame& frame) {
    ripple.Advance(now);
    ripple.Compose(frame);
    reveal.Advance(installProgress);
    // The radius was advanced just above, so the test fits this frame. Once the disc reaches the
    // emblem's radius the emblem is left out; Apply comes last and works on the frame with ripple
    // and emblem already in it.
    if (reveal.Radius() < geometry.emblemRadius)
        frame.CopyImageExcept(images.frameEmblem, geometry.emblem.x, geometry.emblem.y, 0xFFFFFFu);
    reveal.Apply(frame, ripple.Distances(), geometry.centre, images.finishBackground);
}
