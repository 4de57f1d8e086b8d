// The finish picture opening as a disc around the ripple centre: its radius follows
// the installation progress from 15 pixels to the full radius, at most one pixel a
// frame, with a soft one-pixel edge.
#pragma once

#include "setup/PixelFrame.h"
#include "setup/RippleAnimation.h"

class RevealDisc {
public:
    static constexpr int kStartRadius = 15;

    explicit RevealDisc(int fullRadius) : fullRadius(fullRadius) {}

    // (A - 15) x progress / 1000 + 15 in integer arithmetic; progress is 0 to 1000.
    static int TargetRadius(int fullRadius, int installProgress);

    int Radius() const { return radius; }
    void Reset() { radius = 0; }
    // Grows by at most one pixel towards the target (and follows a smaller one at once).
    int Advance(int installProgress);
    // Replaces the disc's pixels of the frame with the finish picture, `distances`
    // being each frame pixel's distance from `centre`.
    void Apply(PixelFrame& frame, const std::vector<double>& distances, POINT centre,
               PixelView finish) const;

private:
    int fullRadius;
    int radius = 0;
};
