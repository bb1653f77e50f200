/*
 * Tests one PalimpsesterStage and its segment kernels. The kernels are checked directly: pair
 * exchange patterns, the mixing of a single pair, and grouped mixing against pair by pair. The
 * stage is checked through StageRig against a reference stage bit for bit, at mix 0 as a plain
 * delay, under the none and filterOnly deliveries, and after resetAsAfterSilence against hearing
 * real silence. StageRig computes the latency and scratch capacity a multistage would give the
 * stage, then prepares and resets it.
 */
#include "../../support/KernelWidth.h"
#include "../../support/ReferenceStage.h"
#include "../../support/TestSignals.h"
#include <gtest/gtest.h>

namespace
{
using namespace juce::vorn_dsp;

/** One stage with the memories its multistage would give it. */
struct StageRig
{
    // Latency is maxBlock + floor(91 × 48 µs × rate) + 6, and capacity is that latency in
    // microseconds plus 3. At 48 kHz with 512-sample blocks these are 727 and 15148, the values
    // MultistageTest expects.
    StageRig (double rate, int maxBlock, int channels)
        : setup { rate, (juce::uint32) maxBlock, (juce::uint32) channels },
          latency (maxBlock + (int) std::floor (91 * 0.000048f * (float) rate) + 6),
          capacity ((int) std::floor ((float) latency / ((float) rate * 0.000001f)) + 3)
    {
        stage.prepare (setup, latency);
        stage.reset (latency);
    }

    using Delivery = PalimpsesterStage<float>::Delivery;

    // The stage reads and writes the same block, so its output replaces the input in place.
    void process (juce::AudioBuffer<float>& buffer, int start, int n, Delivery how = Delivery::replace)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) start, (size_t) n);
        const juce::dsp::AudioBlock<const float> input (block);
        stage.process (input, n, scratch, block, how);
    }

    juce::dsp::ProcessSpec setup;
    int latency, capacity;
    PalimpsesterStage<float> stage;
    // Members start in declaration order: layout needs latency and capacity, memory needs layout,
    // and scratch points into memory. Reordering these fields would read them before they are set.
    StageScratch<float> layout = StageScratch<float>::layout (latency, capacity);
    std::vector<float> memory = std::vector<float> (layout.floats ((int) setup.numChannels));
    StageScratch<float> scratch = layout.at (memory.data(), (int) setup.numChannels);
};

struct PatternCase
{
    int N;
    std::vector<float> expected;
};

class PairPatterns : public testing::TestWithParam<PatternCase>
{};

TEST_P (PairPatterns, FullMixExchangesEveryOtherPairOfTheFirstHalf)
{
    const auto N = GetParam().N;
    // Two groups of N values, 0 to 2N − 1, so each group's result shows where each index moved.
    std::vector<float> values ((size_t) (2 * N));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (float) i;

    auto exchanged = values;
    segment_kernels::exchangePairs (exchanged.data(), 2, N);

    auto mixed = values;
    segment_kernels::mixPairs (mixed.data(), 2, N, [] (int) { return 1.0f; });

    for (int g = 0; g < 2; ++g)
        for (int j = 0; j < N; ++j)
        {
            const auto expected = GetParam().expected[(size_t) j] + (float) (g * N);
            EXPECT_EQ (exchanged[(size_t) (g * N + j)], expected) << "N " << N << " group " << g << " value " << j;
            // With gain 1, mixPairs must match a plain exchange. For N = 6, pairs start at j = 0
            // and 2 below N/2: 0 swaps with 5 and 2 with 3, giving {5, 1, 3, 2, 4, 0}.
            EXPECT_EQ (mixed[(size_t) (g * N + j)], expected) << "N " << N << " group " << g << " value " << j;
        }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, PairPatterns, testing::Values (
    PatternCase { 2, { 1, 0 } },
    PatternCase { 3, { 2, 1, 0 } },
    PatternCase { 6, { 5, 1, 3, 2, 4, 0 } },
    PatternCase { 7, { 6, 1, 4, 3, 2, 5, 0 } }),
    [] (const testing::TestParamInfo<PatternCase>& testCase) { return "N" + std::to_string (testCase.param.N); });
// clang-format on

TEST (MixPair, OvershootsBeyondFullMixAndGuardsOnlySameSignPairs)
{
    float front = 1, back = 2;
    // The results fit front += K(back − front) and back −= K(back − front): 1 + 1.2 × 1 = 2.2 and
    // 2 − 1.2 = 0.8.
    segment_kernels::mixPair (front, back, 1.2f);
    EXPECT_FLOAT_EQ (front, 2.2f);
    EXPECT_FLOAT_EQ (back, 0.8f);

    front = -1, back = 1;
    // Opposite signs are not guarded: −1 + 0.5 × 2 = 0 and 1 − 0.5 × 2 = 0.
    segment_kernels::mixPair (front, back, 0.5f);
    EXPECT_EQ (front, 0.0f);
    EXPECT_EQ (back, 0.0f);

    // Same sign: the moved value never passes its partner below 100 %.
    juce::Random random (3);
    for (int i = 0; i < 1000; ++i)
    {
        // Both values are positive, so every pair has the same sign.
        const auto a = random.nextFloat() + 0.01f, b = random.nextFloat() + 0.01f;
        float f = a, k = b;
        segment_kernels::mixPair (f, k, 1.0f);
        EXPECT_TRUE (a < b ? f <= b : f >= b) << a << " " << b << " -> " << f;
    }
}

struct BitExactCase
{
    const char* name;
    double rate;
    int N;
    float micros;
    float mix;
    // The later values take effect at block 9, without a reset, so the length and mix ramp from
    // there.
    float laterMicros;
    float laterMix;
    float tone;
};

TEST (MixGroup, EightAndFourPairsAtATimeMatchPairByPair)
{
    juce::Random random (9);

    for (const int lanes : { 8, 4 })
    {
        const KernelWidth width (lanes);

        // The counts sit below, at and above multiples of 16 and 32, and include odd ones, so
        // grouped and leftover pairs are both covered.
        for (int N : { 2, 5, 16, 17, 20, 31, 32, 33, 48, 63, 64, 90, 91 })
            for (float K : { 0.3f, 1.0f, 1.2f })
            {
                std::vector<float> values ((size_t) N);
                for (auto& v : values)
                    v = random.nextInt (5) == 0 ? 0.0f : random.nextFloat() * 2 - 1;

                auto expected = values;
                // The reference mixes pairs (j, N − 1 − j) for every other j below N/2, the same
                // pairs exchangePairs swaps.
                for (int j = 0; j < N / 2; j += 2)
                    segment_kernels::mixPair (expected[(size_t) j], expected[(size_t) (N - 1 - j)], K);

                segment_kernels::mixGroup (values.data(), N, K);
                // Equality of float vectors, so grouped mixing must round the same as pair by
                // pair.
                EXPECT_EQ (values, expected) << "N " << N << ", K " << K << ", " << laneName (lanes);
            }
    }
}

class AgainstLiteralStage : public testing::TestWithParam<std::tuple<BitExactCase, int>>
{};

TEST_P (AgainstLiteralStage, BitIdenticalOutput)
{
    const auto& p = std::get<0> (GetParam());
    const KernelWidth width (std::get<1> (GetParam()));
    const int maxBlock = 256;
    StageRig rig (p.rate, maxBlock, 2);
    reference::Stage literal;
    // The reference stage gets the rig's capacity, so both hold the same buffers.
    literal.prepare (rig.setup, rig.capacity);

    for (auto* stage : { &rig.stage.numSegments, &literal.numSegments })
        stage->value = p.N;

    // With snap, both sides reset so the settings hold at once. Without it, they change targets
    // only and ramp in step.
    auto configure = [&] (float micros, float mix, bool snap) {
        for (auto* arg : { &rig.stage.segmentSize, &literal.segmentSize })
            arg->setTarget (micros);
        rig.stage.mix.setTarget (mix);
        literal.mix.setTarget (mix);
        rig.stage.toneFilter.tone.value = p.tone;
        literal.toneFilter.tone.value = p.tone;
        if (snap)
        {
            rig.stage.reset (rig.latency);
            literal.reset (rig.latency);
        }
    };

    configure (p.micros, p.mix, true);

    auto signal = noise (2, 24 * maxBlock, 11);
    auto expected = signal;
    // The sizes include 1 and 3 as well as full 256-sample blocks, so batches straddle block
    // edges.
    const int sizes[] = { 256, 1, 77, 256, 13, 200, 3, 256 };
    int start = 0;

    for (int b = 0; start < signal.getNumSamples(); ++b)
    {
        if (b == 9)
            configure (p.laterMicros, p.laterMix, false);

        const auto n = std::min (sizes[b % 8], signal.getNumSamples() - start);
        rig.process (signal, start, n);

        juce::dsp::AudioBlock<float> block (expected.getArrayOfWritePointers(), 2, (size_t) start, (size_t) n);
        const juce::dsp::AudioBlock<const float> input (block);
        // Gain 1 in series form: the reference reads the block and replaces it, as the stage does.
        literal.process (input, n, block, 1, false, false, false);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;

    // The run must have produced sound, not only the latency's silence.
    EXPECT_GT (signal.getMagnitude (0, rig.latency, signal.getNumSamples() - rig.latency), 0.1f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AgainstLiteralStage, testing::Combine (testing::Values (
    BitExactCase { "DefaultSettings", 44100, 31, 11, 100, 11, 100, 75 },
    BitExactCase { "ShortestSegmentsLargestGroups", 48000, 91, 1, 120, 1, 120, 75 },
    BitExactCase { "LongestSegmentsSmallestGroups", 48000, 2, 48, 100, 48, 100, 100 },
    BitExactCase { "HalfMixOddGroups", 44100, 7, 23.3f, 50, 23.3f, 50, 30 },
    BitExactCase { "RampingLengthAndMix", 44100, 12, 3, 0, 40, 120, 75 },
    BitExactCase { "MixRampingToZero", 96000, 5, 17, 80, 17, 0, 0 },
    BitExactCase { "SegmentsNearOneSample", 48000, 3, 20.8333f, 100, 21, 60, 100 }), testing::Values (8, 4, 1)),
    [] (const testing::TestParamInfo<std::tuple<BitExactCase, int>>& testCase)
    {
        return std::string (std::get<0> (testCase.param).name) + laneName (std::get<1> (testCase.param));
    });
// clang-format on

TEST (Stage, MixZeroIsTheInputResampledAndDelayedByTheLatency)
{
    StageRig rig (48000, 128, 1);
    rig.stage.mix.setTarget (0);
    rig.stage.segmentSize.setTarget (11);
    rig.stage.numSegments.value = 31;
    // Tone 100 leaves the shelf out, so only resampling and delay act on the sine.
    rig.stage.toneFilter.tone.value = 100;
    rig.stage.reset (rig.latency);

    const int total = 40 * 128;
    juce::AudioBuffer<float> buffer (1, total);
    for (int i = 0; i < total; ++i)
        buffer.setSample (0, i, std::sin (0.01f * (float) i));
    const auto input = buffer;

    for (int start = 0; start < total; start += 128)
        rig.process (buffer, start, 128);

    // Nothing has reached the output before the latency.
    for (int i = 0; i < rig.latency; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << i;

    // Past the start, where the interpolators begin from silence. Each batch
    // starts its return interpolation from the previous batch's point,
    // which bends the first samples of a batch slightly.
    for (int i = rig.latency + 64; i < total; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i - rig.latency), 1.0e-3f) << i;
}

TEST (Stage, DiscardLeavesTheBlockUntouchedWhileTheQueuesAdvance)
{
    StageRig rig (44100, 64, 2);
    auto buffer = noise (2, 64, 5);
    const auto before = buffer;
    // The number of samples queued for output before the block.
    const auto waiting = rig.stage.waitingToDeliver();

    rig.process (buffer, 0, 64, StageRig::Delivery::none);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), before.getSample (c, i));

    // 64 samples went in and 64 were dropped from the output: whatever the
    // batch moved from the input to the output queue, the stage stays D
    // samples ahead, as if it had delivered.
    EXPECT_GT (rig.stage.waitingToResample(), 0);
    // The samples are only moved between the two queues, so their sum is unchanged.
    EXPECT_EQ (rig.stage.waitingToResample() + rig.stage.waitingToDeliver(), waiting);
}

TEST (Stage, AccumulateWithGainZeroAddsNothingButFiltersTheBlock)
{
    StageRig rig (44100, 64, 1);
    rig.stage.toneFilter.tone.value = 0;
    rig.stage.reset (rig.latency);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    // filterOnly puts nothing of the stage's own into the block but runs the block's contents
    // through the shelf.
    rig.process (buffer, 0, 64, StageRig::Delivery::filterOnly);

    // The impulse already in the block went through the -56 dB shelf.
    EXPECT_LT (buffer.getSample (0, 0), 1.0f);
    // The shelf spreads the impulse into later samples, so sample 1 is no longer zero.
    EXPECT_NE (buffer.getSample (0, 1), 0.0f);
}

struct SilenceCase
{
    int N;
    float microseconds;
};

class AfterSilence : public testing::TestWithParam<SilenceCase>
{};

/** A stage restarted as if it had heard so many blocks of silence gives,
    for whatever follows, exactly what a stage gives that really heard them:
    the segment grid stands where the silence left it. */
TEST_P (AfterSilence, RestartingThereEqualsHearingTheSilence)
{
    const auto& p = GetParam();
    const auto signal = noise (2, 3000, 11);

    // Zero blocks and a run long enough for the segment grid to wrap many times.
    for (const auto blocks : { 0, 1, 2, 7, 40, 301, 5003 })
    {
        for (const auto partial : { 0, 23, 63 })
        {
            // true feeds the silence for real; false restarts the stage as if it had heard it.
            // Each call builds its own rig, so the two share no state.
            const auto run = [&] (bool hearSilence) {
                StageRig rig (48000, 64, 2);
                rig.stage.numSegments.value = p.N;
                rig.stage.segmentSize.setTarget (p.microseconds);
                rig.stage.mix.setTarget (100);

                juce::AudioBuffer<float> silence (2, 64);
                if (hearSilence)
                {
                    rig.stage.reset (rig.latency);
                    for (int b = 0; b < blocks; ++b)
                    {
                        silence.clear();
                        // Cleared each time because processing writes the stage's output into the
                        // block.
                        rig.process (silence, 0, 64);
                    }

                    // The partial samples of silence and the signal share
                    // a block.
                    juce::AudioBuffer<float> heard (2, partial + signal.getNumSamples());
                    heard.clear();
                    for (int c = 0; c < 2; ++c)
                        heard.copyFrom (c, partial, signal, c, 0, signal.getNumSamples());
                    for (int start = 0; start < heard.getNumSamples(); start += 64)
                        rig.process (heard, start, juce::jmin (64, heard.getNumSamples() - start));

                    juce::AudioBuffer<float> output (2, signal.getNumSamples());
                    for (int c = 0; c < 2; ++c)
                        output.copyFrom (c, 0, heard, c, partial, signal.getNumSamples());
                    return output;
                }

                // The signal, its first block shortened to keep in step
                // with the silence.
                rig.stage.resetAsAfterSilence (rig.latency, blocks, 64, partial);
                auto output = signal;
                // The first block holds 64 − partial samples, so later blocks start at the same
                // points in the stream as in the run that heard the silence.
                for (int start = 0, n = 64 - partial; start < output.getNumSamples(); start += n, n = 64)
                    rig.process (output, start, juce::jmin (n, output.getNumSamples() - start));
                return output;
            };

            const auto heard = run (true), restarted = run (false);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (
                    std::memcmp (heard.getReadPointer (c), restarted.getReadPointer (c), sizeof (float) * (size_t) heard.getNumSamples()),
                    0)
                    << blocks << " blocks and " << partial << " samples, channel " << c;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AfterSilence, testing::Values (
    SilenceCase { 2, 50 }, SilenceCase { 47, 23 }, SilenceCase { 13, 5 }, SilenceCase { 91, 1 }, SilenceCase { 91, 48 }, SilenceCase { 5, 17.3f }),
    [] (const testing::TestParamInfo<SilenceCase>& testCase)
    {
        // The size in tenths of a microsecond keeps the test name free of a decimal point, as in
        // "N2At500Tenths".
        return "N" + std::to_string (testCase.param.N) + "At" + std::to_string ((int) (testCase.param.microseconds * 10)) + "Tenths";
    });
// clang-format on
} // namespace
