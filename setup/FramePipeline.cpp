/*
 * Copies frames through two buffers that both sides use in turn, starting at index 0, so frames
 * arrive in the order they were published. A set flag gives the buffer to the consumer, a cleared
 * one returns it to the producer.
 */
#include "setup/FramePipeline.h"

#include <algorithm>
#include <chrono>
#include <thread>

FramePipeline::FramePipeline(int width, int height)
    : buffers{PixelFrame(width, height, 0xFFFFFFu), PixelFrame(width, height, 0xFFFFFFu)},
      ready{{false}, {false}} {}

bool FramePipeline::Publish(const PixelFrame& frame, const std::function<bool()>& stop) {
    PixelFrame& target = buffers[writeIndex];
    if (frame.Width() != target.Width() || frame.Height() != target.Height()) return false;
    while (ready[writeIndex].load(std::memory_order_acquire)) {
        if (stop && stop()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::copy(frame.Data(), frame.Data() + static_cast<size_t>(frame.Width()) * frame.Height(),
              target.Data());
    // Set after the copy: the release store lets the consumer's acquire load see complete pixels.
    ready[writeIndex].store(true, std::memory_order_release);
    writeIndex ^= 1;
    return true;
}

bool FramePipeline::Consume(PixelFrame& shown) {
    if (!ready[readIndex].load(std::memory_order_acquire)) return false;
    const PixelFrame& source = buffers[readIndex];
    if (shown.Width() == source.Width() && shown.Height() == source.Height())
        std::copy(source.Data(),
                  source.Data() + static_cast<size_t>(source.Width()) * source.Height(),
                  shown.Data());
    // Cleared even when the sizes differ and nothing was copied; otherwise Publish would wait on
    // this buffer.
    ready[readIndex].store(false, std::memory_order_release);
    readIndex ^= 1;
    return true;
}
