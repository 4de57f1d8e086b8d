// Hands finished animation frames from the animation thread to the painter through
// two buffers with a ready flag each: the producer never overwrites a frame that was
// not shown, and the painter shows each frame once. One producer, one consumer; the
// flags are the only shared state.
#pragma once

#include "setup/PixelFrame.h"

#include <atomic>
#include <functional>

class FramePipeline {
public:
    FramePipeline(int width, int height);
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Producer: waits (polling every millisecond) until the next buffer is free, copies
    // the frame into it and marks it ready. Returns false without handing over when
    // `stop` returns true while waiting, or when the frame's size differs.
    bool Publish(const PixelFrame& frame, const std::function<bool()>& stop);
    // Consumer: when the buffer at its index is ready, copies it into `shown`, clears
    // its flag and moves on. Returns false when no new frame was waiting.
    bool Consume(PixelFrame& shown);

private:
    PixelFrame buffers[2];
    std::atomic<bool> ready[2];
    int writeIndex = 0;  // producer's own
    int readIndex = 0;   // consumer's own
};
