// The rule that tells a real jump of the host's timeline from everything
// else a host reports: which blocks restart the effect, and where.
#include <vorn_dsp/vorn_dsp.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using juce::int64;
using Follower = juce::vorn_dsp::TimelineFollower;

/** One host block: what the play head says (nothing when `reports` is
    false), its length and whether its input is silent. */
struct Block
{
    bool reports = true;
    bool playing = true;
    int64 time = 0;
    int length = 512;
    bool silent = false;
};

/** The blocks before which the follower restarts, with the positions. */
std::vector<std::pair<int, int64>> restarts (Follower& follower, const std::vector<Block>& blocks)
{
    std::vector<std::pair<int, int64>> found;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& b = blocks[i];
        Follower::Report report { b.playing, true, b.time };
        if (const auto at = follower.follow (b.reports ? &report : nullptr, b.length, [&b] { return b.silent; }))
            found.emplace_back ((int) i, *at);
    }
    return found;
}

std::vector<Block> rolling (int64 from, int count, double rate = 1.0, int length = 512)
{
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back ({ true, true, from + (int64) std::llround (rate * i * length), length });
    return blocks;
}

using Restarts = std::vector<std::pair<int, int64>>;

TEST (TimelineFollower, StartsWhereTheTransportStartsAndOnlyThere)
{
    Follower follower;
    follower.configure (901);

    for (const double rate : { 1.0, 0.25, 0.5, 1.5, 2.0, 4.0, -0.25, -1.0, -4.0 })
    {
        follower.forgetEverything();
        EXPECT_EQ (restarts (follower, rolling (1000000, 200, rate)), (Restarts { { 0, 1000000 } })) << "rate " << rate;
    }

    // A stopped block (standing where the last one was) forgets the
    // transport: playing again is a start.
    follower.forgetEverything();
    auto blocks = rolling (0, 10);
    blocks[4].playing = false;
    blocks[4].time = blocks[3].time;
    EXPECT_EQ (restarts (follower, blocks), (Restarts { { 0, 0 }, { 5, 5 * 512 } }));
}

TEST (TimelineFollower, JitterStillnessAndSilenceBetweenReportsAreNoJumps)
{
    Follower follower;
    follower.configure (901);

    auto jittered = rolling (5000, 100);
    for (size_t i = 0; i < jittered.size(); ++i)
        jittered[i].time += (int64) (i * 7 % 5) - 2;
    EXPECT_EQ (restarts (follower, jittered).size(), 1u);

    follower.forgetEverything();
    std::vector<Block> frozen (100, Block { true, true, 7000 });
    EXPECT_EQ (restarts (follower, frozen), (Restarts { { 0, 7000 } }));

    // Reports only every eighth block, and a stale one repeated between.
    for (const bool stale : { false, true })
    {
        follower.forgetEverything();
        auto sparse = rolling (9000, 100);
        for (size_t i = 0; i < sparse.size(); ++i)
            if (i % 8 != 0)
            {
                sparse[i].reports = stale;
                sparse[i].time = sparse[i - i % 8].time;
            }
        EXPECT_EQ (restarts (follower, sparse), (Restarts { { 0, 9000 } })) << (stale ? "stale" : "absent");
    }
}

TEST (TimelineFollower, LoopsAndLocatesRestartWhereTheyLand)
{
    Follower follower;
    follower.configure (901);

    // A loop of 20 blocks: back to its start each time.
    std::vector<Block> loop;
    for (int i = 0; i < 60; ++i)
        loop.push_back ({ true, true, 48000 + (i % 20) * 512 });
    EXPECT_EQ (restarts (follower, loop), (Restarts { { 0, 48000 }, { 20, 48000 }, { 40, 48000 } }));

    // A short loop back (two blocks) while playing forward, a locate forward
    // past what any playback rate reaches, and one backwards while playing
    // backwards.
    follower.forgetEverything();
    auto blocks = rolling (100000, 30);
    for (int i = 10; i < 30; ++i)
        blocks[(size_t) i].time -= 1024;
    for (int i = 20; i < 30; ++i)
        blocks[(size_t) i].time += 4 * 512 + 100;
    EXPECT_EQ (restarts (follower, blocks),
               (Restarts { { 0, 100000 }, { 10, 100000 + 10 * 512 - 1024 }, { 20, 100000 + 20 * 512 + 1124 } }));

    follower.forgetEverything();
    auto backwards = rolling (100000, 10, -1.0);
    backwards[6].time += 5000;
    for (int i = 7; i < 10; ++i)
        backwards[(size_t) i].time = backwards[6].time - (i - 6) * 512;
    EXPECT_EQ (restarts (follower, backwards), (Restarts { { 0, 100000 }, { 6, backwards[6].time } }));
}

TEST (TimelineFollower, RestartsKeepTheSpacingAndTakeAJumpInItWhenItIsOver)
{
    Follower follower;
    follower.configure (2000);

    // A jump in every block of 16: one restart per 2000 samples, each where
    // the timeline stands then.
    std::vector<Block> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back ({ true, true, (int64) i * 1000003, 16 });
    const auto found = restarts (follower, blocks);
    ASSERT_EQ (found.size(), 8u);
    for (size_t k = 0; k < found.size(); ++k)
    {
        EXPECT_EQ (found[k].first, (int) k * 125);
        EXPECT_EQ (found[k].second, (int64) found[k].first * 1000003);
    }

    // A jump that comes in a block without a report is taken at the
    // position estimated from the last one.
    follower.forgetEverything();
    std::vector<Block> quiet { { true, true, 0, 512 }, { true, true, 900000, 512 }, { false }, { false }, { false }, { false } };
    EXPECT_EQ (restarts (follower, quiet), (Restarts { { 0, 0 }, { 4, 900000 + 3 * 512 } }));
}

TEST (TimelineFollower, ALeadInAtTheStartRestartsAtTheFirstSound)
{
    Follower follower;
    follower.configure (901);

    // Silence at position 0 for five blocks, then the region from 0 on.
    std::vector<Block> blocks (5, Block { true, true, 0, 512, true });
    for (const auto& b : rolling (0, 10))
        blocks.push_back (b);
    EXPECT_EQ (restarts (follower, blocks), (Restarts { { 0, 0 }, { 5, 0 } }));

    // A region that starts with silence: the restart moves on with the
    // timeline to where the sound begins.
    follower.forgetEverything();
    auto quietStart = blocks;
    quietStart[5].silent = quietStart[6].silent = true;
    EXPECT_EQ (restarts (follower, quietStart), (Restarts { { 0, 0 }, { 7, 2 * 512 } }));

    // Sound while standing still: a host without a timeline; one start.
    follower.forgetEverything();
    EXPECT_EQ (restarts (follower, std::vector<Block> (50, Block { true, true, 0 })), (Restarts { { 0, 0 } }));
}

TEST (TimelineFollower, PositionsAtTheEndsOfTheRangeNeitherOverflowNorJumpWithinIt)
{
    constexpr auto most = std::numeric_limits<int64>::max(), least = std::numeric_limits<int64>::min();
    Follower follower;
    follower.configure (0);

    const std::vector<Block> blocks {
        { true, true, most }, { true, true, most }, { true, true, least }, { true, true, most - 1 }, { false }, { true, true, least + 1 }
    };
    const auto found = restarts (follower, blocks);
    ASSERT_EQ (found.size(), 4u);
    EXPECT_EQ (found[0].second, Follower::reach);
    EXPECT_EQ (found[1].second, 0);
    EXPECT_EQ (found[2].second, Follower::reach);
    EXPECT_EQ (found[3].second, 0);
}

/** Positions before the timeline's start (an LV2 host's pre-roll before
    0) count as the start, as a VST3 host reports them: a pre-roll of
    silence that climbs from below 0 restarts at the first sound, at 0. */
TEST (TimelineFollower, PositionsBeforeTheStartCountAsTheStart)
{
    Follower follower;
    follower.configure (901);

    // Reported every block, or only at the start (LV2 hosts), the pre-roll
    // climbing to 0, where the sound starts; and a region whose sound
    // starts later, when the climb has passed 0.
    for (const bool everyBlock : { true, false })
    {
        follower.forgetEverything();
        std::vector<Block> blocks;
        for (int i = 0; i < 4; ++i)
            blocks.push_back ({ everyBlock || i == 0, true, -2048 + i * 512, 512, true });
        for (const auto& b : rolling (0, 6))
            blocks.push_back ({ everyBlock, true, b.time, 512, false });
        EXPECT_EQ (restarts (follower, blocks), (Restarts { { 0, 0 }, { 4, 0 } })) << everyBlock;

        follower.forgetEverything();
        blocks[4].silent = blocks[5].silent = true;
        EXPECT_EQ (restarts (follower, blocks), (Restarts { { 0, 0 }, { 6, 1024 } })) << everyBlock;
    }
}
} // namespace

namespace
{
/** Ardour's export from the timeline's start, block by block as the plug-in
    sees it: the same region gives the same restart through both formats.
    Its VST3 side reports a rolling transport at 0 from the first block of
    the pre-roll on; its LV2 side reports a speed of 0 (stopped) through the
    pre-roll while the position climbs from below 0 with the audio, and a
    rolling transport only from 0 on. Either way the effect starts at the
    first sound, at 0; a transport that stands still while stopped is no
    pre-roll. */
TEST (TimelineFollower, AHostsPreRollRestartsAtTheFirstSoundInEitherFormat)
{
    Follower follower;
    follower.configure (901);

    const std::vector<Block> vst3 { { true, false, 0, 512, true },   { true, false, 0, 512, true },   { true, true, 0, 123, true },
                                    { true, true, 0, 389, false },   { true, true, 0, 512, false },   { true, true, 0, 512, false },
                                    { true, true, 512, 512, false }, { true, true, 1024, 512, false } };
    EXPECT_EQ (restarts (follower, vst3), (Restarts { { 2, 0 }, { 3, 0 } }));

    follower.forgetEverything();
    const std::vector<Block> lv2 { { false, false, 0, 512, true },    { true, false, 0, 512, true },     { false, false, 0, 512, true },
                                   { true, false, -1024, 123, true }, { true, false, -901, 389, false }, { true, false, -512, 512, false },
                                   { true, true, 0, 512, false },     { true, true, 512, 512, false } };
    EXPECT_EQ (restarts (follower, lv2), (Restarts { { 4, 0 } }));

    // Stopped and standing still (monitoring), then rolling from there.
    follower.forgetEverything();
    const std::vector<Block> stopped { { true, false, 5000, 512, false },
                                       { true, false, 5000, 512, false },
                                       { true, true, 5000, 512, false },
                                       { true, true, 5512, 512, false } };
    EXPECT_EQ (restarts (follower, stopped), (Restarts { { 2, 5000 } }));
}
} // namespace
