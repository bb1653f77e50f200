/*
 * Tests the delay memory: a ring shared by several channels, a per-channel queue built on it, and
 * a four-point interpolator. The ring tests check that block calls match sample-by-sample calls.
 * The queue tests check per-channel counts, prefill, overflow and rewinding. Rewinding is compared
 * against a twin queue that never rewinds, so both must hand out the same samples.
 */
#include "../../support/LagrangeInterpolator.h"
#include <vorn_dsp/vorn_dsp.h>
#include <gtest/gtest.h>

namespace
{
using namespace juce::vorn_dsp;
using reference::LagrangeInterpolator_4Points;

TEST (CircularBuffer, ResetSizesARingOfAPowerOfTwo)
{
    CircularBuffer<float> ring;
    ring.reset (2, 3);
    // The expected mask is one below the ring's length (8 and 7 here, 2 and 1 below); each
    // channel's position starts at its index times the size.
    EXPECT_EQ (ring.data.size(), 8u);
    EXPECT_EQ (ring.mask, 7);
    EXPECT_EQ (ring.positions, (std::vector<int> { 0, 3 }));

    ring.reset (1, 1);
    EXPECT_EQ (ring.data.size(), 2u);
    EXPECT_EQ (ring.mask, 1);
}

TEST (CircularBuffer, BlockWritesAndReadsWrapLikeSingleSamples)
{
    CircularBuffer<float> single, block;
    single.reset (2, 5);
    block.reset (2, 5);

    std::vector<float> samples (13);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) i + 1;

    // Channels advance together, at most `size` samples per round, as the
    // owners write them block by block.
    int written = 0;
    // The chunks add up to 13 samples, so each five-sample channel wraps more than twice before
    // the comparison.
    for (int chunk : { 3, 2, 4, 4 })
    {
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < chunk; ++i)
                single.write (c, samples[(size_t) (written + i)]);
            block.write (c, samples.data() + written, chunk);
        }
        written += chunk;
    }

    EXPECT_EQ (single.data, block.data);
    EXPECT_EQ (single.positions, block.positions);

    std::vector<float> lastFive (5);
    // With 13 samples written, distance 0 is sample 13; starting 4 back gives 9, and five samples
    // forward run 9 to 13.
    block.read (1, 4, lastFive.data(), 5);
    EXPECT_EQ (lastFive, (std::vector<float> { 9, 10, 11, 12, 13 }));
    EXPECT_EQ (block.read (0, 0), 13.0f);
}

TEST (CircularBufferQueue, PrefillIsSilenceWaitingToBeRead)
{
    CircularBufferQueue<float> queue;
    queue.reset (2, 10, 4);
    EXPECT_EQ (queue.available, (std::vector<int> { 4, 4 }));

    std::vector<float> popped (4, -1.0f);
    // Popping channel 1 must leave channel 0's count at 4; the counts are kept per channel.
    queue.pop (1, popped.data(), 4);
    EXPECT_EQ (popped, (std::vector<float> (4, 0.0f)));
    EXPECT_EQ (queue.available[1], 0);
    EXPECT_EQ (queue.available[0], 4);
}

TEST (CircularBufferQueue, OverfullPushKeepsTheNewestCapacity)
{
    CircularBufferQueue<float> queue;
    queue.reset (1, 10, 0);

    std::vector<float> pushed (12);
    for (size_t i = 0; i < pushed.size(); ++i)
        pushed[i] = (float) i + 1;

    // Twelve samples into a capacity of 10: the oldest two (1 and 2) are dropped, so 3 to 12
    // remain.
    queue.push (0, pushed.data(), 12);
    EXPECT_EQ (queue.available[0], 10);

    std::vector<float> popped (10);
    queue.pop (0, popped.data(), 10);
    EXPECT_EQ (popped, std::vector<float> (pushed.begin() + 2, pushed.end()));

    // The channel is already empty here; discarding more than is available leaves the count at
    // zero, not negative.
    queue.discard (0, 5);
    EXPECT_EQ (queue.available[0], 0);
}

TEST (CircularBufferQueue, RewindingKeepsWhatItGivesAndWritesWhereItWroteBefore)
{
    // One, two and three channels: with three, the positions and counts lie
    // on the heap instead of inside the queue.
    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        CircularBufferQueue<float> rewound, moving;
        rewound.reset (channels, 10, 3);
        moving.reset (channels, 10, 3);

        float next = 1;
        int round = 0;

        for (int pops : { 6, 2, 5, 6, 0, 7, 3, 6, 1, 6, 6, 4 })
        {
            std::vector<float> block (4);
            for (auto& x : block)
                x = next++;

            for (int c = 0; c < channels; ++c)
            {
                rewound.push (c, block.data(), 4);
                moving.push (c, block.data(), 4);

                const auto n = std::min (pops, moving.available[(size_t) c]);
                std::vector<float> fromRewound ((size_t) n), fromMoving ((size_t) n);
                rewound.pop (c, fromRewound.data(), n);
                moving.pop (c, fromMoving.data(), n);
                EXPECT_EQ (fromRewound, fromMoving) << "round " << round;
            }

            // Only one queue is rewound; the other keeps its positions, so matching pops in later
            // rounds show that rewinding moved no unread sample.
            rewound.rewind();

            // The unread samples start their channel's span; the next one
            // follows them.
            for (int c = 0; c < channels; ++c)
            {
                EXPECT_EQ (rewound.available[(size_t) c], moving.available[(size_t) c]);
                // After a rewind, the unread samples sit at the start of the channel's ten-sample
                // span, so the next write goes right after them.
                EXPECT_EQ (rewound.reserve (c, 1), rewound.buffer.data.data() + c * 10 + rewound.available[(size_t) c]);
            }

            ++round;
        }
    }
}

TEST (CircularBufferQueue, RewindingLeavesChannelsOutOfStepWhereTheyAre)
{
    CircularBufferQueue<float> queue;
    queue.reset (2, 10, 0);

    const std::vector<float> block { 1, 2, 3, 4, 5, 6 };
    queue.push (0, block.data(), 6);
    queue.push (1, block.data(), 6);
    queue.discard (0, 4);
    queue.discard (1, 4);
    // Channel 0 now holds 4 unread samples and channel 1 holds 2; rewinding with unequal channels
    // must change neither positions nor data.
    queue.push (0, block.data(), 2); // the second channel missed a block

    const auto positions = std::vector<int> (queue.buffer.positions.begin(), queue.buffer.positions.end());
    const auto ring = queue.buffer.data;
    queue.rewind();

    EXPECT_EQ (queue.buffer.positions, positions);
    EXPECT_EQ (queue.buffer.data, ring);
}

TEST (LagrangeInterpolator, ReproducesStraightLinesAndCubics)
{
    LagrangeInterpolator_4Points<float> line;
    line.start (0, 1, 2, 3);
    EXPECT_EQ (line.evaluate (0.5f), 1.5f);
    EXPECT_EQ (line.evaluate (0.0f), 1.0f);

    // Advancing drops the oldest point and appends 4, giving 1, 2, 3, 4; 0.25 then lands at 2.25.
    line.advance (4);
    EXPECT_EQ (line.point (0), 1.0f);
    EXPECT_EQ (line.point (3), 4.0f);
    EXPECT_EQ (line.evaluate (0.25f), 2.25f);

    // A cubic through four points is the cubic itself: x^3 - 2x.
    auto cubic = [] (float x) { return x * x * x - 2 * x; };
    LagrangeInterpolator_4Points<float> interpolator;
    // The points are the cubic at x = -1, 0, 1 and 2, so t between 0 and 1 maps straight onto x.
    interpolator.start (cubic (-1), cubic (0), cubic (1), cubic (2));
    for (float t : { 0.1f, 0.5f, 0.9f })
        EXPECT_NEAR (interpolator.evaluate (t), cubic (t), 1.0e-5f);
}
} // namespace
