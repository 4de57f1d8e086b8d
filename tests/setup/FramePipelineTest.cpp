/*
 * Checks the handover of frames from a producer to a consumer through two buffers. Publish waits
 * while both hold unseen frames and returns false if its stop callback says so; Consume returns
 * false and leaves the shown frame alone when there is nothing new. The first test steps through
 * this on one thread, the second passes 200 numbered frames between two threads.
 */
#include "setup/FramePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(FramePipelineTest, FramesAreShownOnceAndInOrder) {
    FramePipeline pipeline(8, 4);
    PixelFrame shown(8, 4, 0);
    EXPECT_FALSE(pipeline.Consume(shown));
    EXPECT_EQ(shown.At(0, 0), 0u);  // nothing handed over: the shown frame stays

    PixelFrame frame(8, 4, 1);
    ASSERT_TRUE(pipeline.Publish(frame, nullptr));
    frame.Fill(2);
    ASSERT_TRUE(pipeline.Publish(frame, nullptr));
    // Both buffers hold unseen frames: a third waits until stopped, without overwriting.
    frame.Fill(3);
    int polls = 0;
    // The callback turns true on its fourth call, which is what ends the wait; with nobody
    // consuming, nothing else would.
    EXPECT_FALSE(pipeline.Publish(frame, [&] { return ++polls > 3; }));

    ASSERT_TRUE(pipeline.Consume(shown));
    EXPECT_EQ(shown.At(7, 3), 1u);
    ASSERT_TRUE(pipeline.Consume(shown));
    EXPECT_EQ(shown.At(7, 3), 2u);
    EXPECT_FALSE(pipeline.Consume(shown));
    EXPECT_EQ(shown.At(7, 3), 2u);

    PixelFrame wrongSize(4, 4, 9);
    EXPECT_FALSE(pipeline.Publish(wrongSize, nullptr));
}

TEST(FramePipelineTest, ProducerThreadHandsEveryFrameToTheConsumer) {
    constexpr uint32_t kFrames = 200;
    FramePipeline pipeline(16, 16);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        PixelFrame frame(16, 16);
        for (uint32_t n = 1; n <= kFrames; ++n) {
            frame.Fill(n);
            if (!pipeline.Publish(frame, [&] { return stop.load(); })) return;
        }
    });
    PixelFrame shown(16, 16, 0);
    std::vector<uint32_t> seen;
    for (int spins = 0; seen.size() < kFrames && spins < 2000000; ++spins) {
        if (pipeline.Consume(shown)) {
            seen.push_back(shown.At(0, 0));
            EXPECT_EQ(shown.At(15, 15), seen.back());  // never a half-written frame
        } else {
            std::this_thread::yield();
        }
    }
    // Releases a producer still waiting for a free buffer; join would block forever without it.
    stop = true;
    producer.join();
    ASSERT_EQ(seen.size(), kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) EXPECT_EQ(seen[i], i + 1);
}

}  // namespace
