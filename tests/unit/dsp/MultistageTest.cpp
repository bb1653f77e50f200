/*
 * Tests the three-stage effect as a whole: the sizes it derives in prepare, that a single pulse
 * leaves once at the reported latency on every path, that a change of mode, silence or bypass at a
 * block boundary keeps every pulse at that latency, and that its output matches a chain of
 * reference stages bit for bit. Rig wraps one effect and processes sub-ranges of a buffer in
 * place, so each test feeds a buffer block by block and then inspects it. Latency is always read
 * after the rig is set up and before the run, so a switch must not change it.
 */
#include <vorn_dsp/vorn_dsp.h>
#include "../../support/KernelWidth.h"
#include "../../support/ReferenceStage.h"
#include "../../support/TestSignals.h"
#include <gtest/gtest.h>

namespace
{
using namespace juce::vorn_dsp;
using Multistage = PalimpsesterMultistage<float, 3>;

// Also the maximum block size Rig prepares the effect for, so no processBlock call may pass more
// samples than this.
constexpr int blockSize = 256;
constexpr float barelyMixed = 0.01f; // percent: sounding, yet nearly transparent

// Defaults to 48 kHz stereo.
struct Rig
{
    explicit Rig (double rate = 48000, int channels = 2)
    {
        dsp.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        // Tone 100 leaves the shelf inactive, as the ToneShelf tests show, so pulses keep their
        // height unless a test sets another tone.
        setTone (100);
    }

    // With snap, reset runs after the targets are set. The switch cases pass false so that a
    // change made at the switch block goes through the effect's own transition instead.
    void setMixes (float first, float second, float third, bool snap = true)
    {
        const float mixes[] = { first, second, third };
        for (size_t s = 0; s < 3; ++s)
            dsp.stages[s]->mix.setTarget (mixes[s]);
        if (snap)
            dsp.reset();
    }

    void setTone (float tone)
    {
        for (auto& stage : dsp.stages)
            stage->toneFilter.tone.value = tone;
    }

    // Index 1 is "Parallel" and 0 is "Series", in the order the names are given to the
    // constructor.
    void setParallel (bool parallel) { dsp.mode.index = parallel ? 1 : 0; }

    void processBlock (juce::AudioBuffer<float>& buffer, int start, int n, bool bypassed = false)
    {
        // A view of samples [start, start + n) on every channel; the effect writes its output over
        // the input there.
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) start, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        bypassed ? dsp.processBypassed (context) : dsp.process (context);
    }

    Multistage dsp { { "Series", "Parallel" } };
};

// The sizes match the StageRig formula in StageTest: at 48 kHz with 512-sample blocks, 512 +
// floor(91 × 0.000048 × 48000) + 6 = 512 + 209 + 6 = 727, and floor(727 / 0.048) + 3 = 15148; at
// 44.1 kHz, 512 + 192 + 6 = 710.
TEST (Multistage, SizesFollowTheSampleRateAndBlockSize)
{
    Multistage at48 { { "Series", "Parallel" } };
    at48.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (at48.getStageLatency(), 727);
    EXPECT_EQ (at48.getSegmentCapacity(), 15148);
    EXPECT_EQ (at48.getLatencySamples(), 3 * 727);

    Multistage at44 { { "Series", "Parallel" } };
    at44.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (at44.getStageLatency(), 710);
}

struct PathCase
{
    const char* name;
    bool parallel;
    float mixes[3];
    float amplitude;
    bool exact;
};

class Paths : public testing::TestWithParam<PathCase>
{};

TEST_P (Paths, APulseComesOutOnceAtTheReportedLatency)
{
    const auto& p = GetParam();
    Rig rig;
    rig.setParallel (p.parallel);
    rig.setMixes (p.mixes[0], p.mixes[1], p.mixes[2]);
    const auto latency = rig.dsp.getLatencySamples();

    const int at = 300;
    // A spacing of 1 << 30 leaves one pulse in the buffer. The buffer runs four blocks past the
    // latency, so the delayed pulse lands inside it.
    auto buffer = bumps (2, latency + 4 * blockSize, at, 1 << 30);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        rig.processBlock (buffer, start, std::min (blockSize, buffer.getNumSamples() - start));

    for (int c = 0; c < 2; ++c)
    {
        // Peaks are counted above half the expected height, so there must be exactly one, at at +
        // latency. In parallel the height is the number of sounding stages, while in series it
        // stays 1.
        EXPECT_EQ (peaks (buffer, c, 0.5f * p.amplitude), std::vector<int> { at + latency }) << p.name;
        if (p.exact)
            EXPECT_EQ (buffer.getSample (c, at + latency), 1.0f);
        else
            EXPECT_NEAR (buffer.getSample (c, at + latency), p.amplitude, 0.01f * p.amplitude);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Paths, testing::Values (
    PathCase { "SeriesAllSounding", false, { barelyMixed, barelyMixed, barelyMixed }, 1, false },
    PathCase { "SeriesOneSounding", false, { barelyMixed, 0, 0 }, 1, false },
    PathCase { "SeriesAllSilent", false, { 0, 0, 0 }, 1, true },
    PathCase { "ParallelAllSounding", true, { barelyMixed, barelyMixed, barelyMixed }, 3, false },
    PathCase { "ParallelFirstSilentOthersSounding", true, { 0, barelyMixed, barelyMixed }, 2, false },
    PathCase { "ParallelOneSounding", true, { 0, barelyMixed, 0 }, 1, false },
    PathCase { "ParallelAllSilent", true, { 0, 0, 0 }, 1, true }),
    [] (const testing::TestParamInfo<PathCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (Multistage, BypassDelaysByTheReportedLatency)
{
    Rig rig;
    const auto latency = rig.dsp.getLatencySamples();
    // impulses with a huge spacing gives one impulse at sample 100.
    auto buffer = impulses (2, latency + 2 * blockSize, 100, 1 << 30);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        rig.processBlock (buffer, start, std::min (blockSize, buffer.getNumSamples() - start), true);

    // A threshold of zero counts every nonzero sample, so channel 0 must be silent everywhere
    // except at 100 + latency.
    EXPECT_EQ (peaks (buffer, 0, 0.0f), std::vector<int> { 100 + latency });
    EXPECT_EQ (buffer.getSample (1, 100 + latency), 1.0f);
}

/** A switch at a block boundary: every pulse of a train must come out
    exactly once, at the reported latency, whichever path carries it. */
struct SwitchCase
{
    const char* name;
    // before sets the rig up ahead of the run. atSwitch runs just before block 16 is processed.
    std::function<void (Rig&)> before, atSwitch;
    // A half-open range of block indices. The defaults give an empty range, so those cases never
    // bypass.
    int bypassFrom = -1, bypassTo = -1; // blocks processed bypassed
};

class Switches : public testing::TestWithParam<SwitchCase>
{};

TEST_P (Switches, EveryPulseComesOutOnceAtTheLatency)
{
    const auto& p = GetParam();
    Rig rig;
    p.before (rig);
    const auto latency = rig.dsp.getLatencySamples();

    // 48 blocks with the switch at block 16 leave 16 blocks before the switch and 32 after it.
    // Pulses every 151 samples, a length that does not divide 256, fall at every offset within a
    // block.
    const int total = 48 * blockSize;
    const int switchBlock = 16;
    const int first = 50, spacing = 151;
    auto buffer = bumps (2, total, first, spacing);

    for (int b = 0; b * blockSize < total; ++b)
    {
        if (b == switchBlock)
            p.atSwitch (rig);
        rig.processBlock (buffer, b * blockSize, blockSize, b >= p.bypassFrom && b < p.bypassTo);
    }

    std::vector<int> expected;
    // Only pulses whose delayed copy, with its half width, ends inside the buffer are expected.
    // Because latency was read before the switch, a path that changed the delay would fail here.
    for (int t = first; t + latency + bumpHalfWidth < total; t += spacing)
        expected.push_back (t + latency);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (peaks (buffer, c, 0.5f), expected) << p.name << ", channel " << c;
}

// In parallel every sounding stage adds a copy; one sounding stage keeps the
// pulses at the height of the dry ones.
void seriesSounding (Rig& rig)
{
    // All three stages sound at barelyMixed, so each pulse passes through three nearly transparent
    // stages.
    rig.setParallel (false);
    rig.setMixes (barelyMixed, barelyMixed, barelyMixed);
}
void parallelSounding (Rig& rig)
{
    rig.setParallel (true);
    rig.setMixes (barelyMixed, 0, 0);
}
void seriesSilent (Rig& rig)
{
    // Every mix at 0: the pulses travel only the dry path.
    rig.setParallel (false);
    rig.setMixes (0, 0, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Switches, testing::Values (
    SwitchCase { "SeriesToParallel", seriesSounding, [] (Rig& r) { r.setParallel (true); } },
    SwitchCase { "ParallelToSeries", parallelSounding, [] (Rig& r) { r.setParallel (false); } },
    SwitchCase { "SeriesFallsSilent", seriesSounding, [] (Rig& r) { r.setMixes (0, 0, 0, false); } },
    SwitchCase { "SeriesReturnsFromSilence", seriesSilent, [] (Rig& r) { r.setMixes (barelyMixed, 0, barelyMixed, false); } },
    SwitchCase { "ParallelStageReturns", parallelSounding, [] (Rig& r) { r.setMixes (barelyMixed, 0, barelyMixed, false); } },
    SwitchCase { "ParallelFallsSilentAndModeChanges", parallelSounding,
                 [] (Rig& r) { r.setMixes (0, 0, 0, false); r.setParallel (false); } },
    SwitchCase { "SeriesBypassOn", seriesSounding, [] (Rig&) {}, 16, 48 },
    SwitchCase { "ParallelBypassOn", parallelSounding, [] (Rig&) {}, 16, 48 },
    SwitchCase { "SeriesBypassOff", seriesSounding, [] (Rig&) {}, 8, 16 },
    SwitchCase { "ParallelBypassOff", parallelSounding, [] (Rig&) {}, 8, 16 },
    SwitchCase { "SeriesBypassBriefly", seriesSounding, [] (Rig&) {}, 15, 16 }),
    [] (const testing::TestParamInfo<SwitchCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (Multistage, AStageReturningFromSilenceRestartsItsToneFilter)
{
    Rig rig;
    // Tone 40 keeps the shelf active, so its state matters.
    rig.setTone (40);
    rig.setParallel (true);
    rig.setMixes (barelyMixed, 0, 0);
    auto buffer = bumps (2, 8 * blockSize, 100, 300);

    for (int b = 0; b < 4; ++b)
        rig.processBlock (buffer, b * blockSize, blockSize);

    // Whatever the silent stage's shelf holds is dropped when it sounds again.
    auto& shelf = rig.dsp.stages[1]->toneFilter;
    // The huge values stand for state left in the shelf from earlier sound. If they survived the
    // return to sound, the block would be far louder than 5.
    std::fill (shelf.z1.begin(), shelf.z1.end(), 1000.0f);
    std::fill (shelf.z2.begin(), shelf.z2.end(), 1000.0f);
    // Stage 2 sounds again from block 4 on; before that only stage 1 sounded in parallel.
    rig.dsp.stages[1]->mix.setTarget (barelyMixed);

    rig.processBlock (buffer, 4 * blockSize, blockSize);
    // The magnitude is read over block 4 only, the block in which stage 2 starts to sound.
    EXPECT_LT (buffer.getMagnitude (4 * blockSize, blockSize), 5.0f);
}

TEST (Multistage, DryLineStaysInStepWhileStagesSound)
{
    Rig rig;
    rig.setMixes (barelyMixed, 0, 0);
    auto buffer = impulses (2, 40 * blockSize, 0, 1 << 30);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        rig.processBlock (buffer, start, blockSize);

    // After 40 blocks, each channel's dry line must still hold exactly the effect's total latency.
    EXPECT_EQ (rig.dsp.dryLineQueued (0), rig.dsp.getLatencySamples());
    EXPECT_EQ (rig.dsp.dryLineQueued (1), rig.dsp.getLatencySamples());
}

struct ChainCase
{
    const char* name;
    bool parallel;
    int channels;
    double rate;
    // Segment counts per stage; micros are segment sizes in microseconds, and mixes are in
    // percent.
    int N[3];
    float micros[3];
    float mixes[3];
    float laterSecondMix; // stage 2's mix from the middle of the run on
    float tone, laterTone;
};

class AgainstLiteralStages : public testing::TestWithParam<std::tuple<ChainCase, int>>
{};

/** The whole effect against three literal stages put together as plainly
    as the routing reads: in series each replaces the block with its
    filtered output, which the next one hears; in parallel each hears the
    input 2 D late, the first writes and the others add, each filtering the
    sum so far. Once the restarted stages' output is valid (after the dry
    bridge and the crossfade), the two agree bit for bit, through ramps of
    the tone and of a mix to silence and blocks of changing sizes, whatever
    order of work the effect takes, with either kernel width. */
TEST_P (AgainstLiteralStages, BitIdenticalOutput)
{
    const auto& p = std::get<0> (GetParam());
    // The second parameter, 8, 4 or 1, picks the kernel width for this run.
    const KernelWidth width (std::get<1> (GetParam()));
    constexpr int maxBlock = 64;
    Multistage dsp { { "Series", "Parallel" } };
    dsp.prepare ({ p.rate, (juce::uint32) maxBlock, (juce::uint32) p.channels });
    dsp.mode.index = p.parallel ? 1 : 0;

    reference::Stage literal[3];
    for (auto& stage : literal)
        stage.prepare ({ p.rate, (juce::uint32) maxBlock, (juce::uint32) p.channels }, dsp.getSegmentCapacity());

    for (size_t s = 0; s < 3; ++s)
    {
        dsp.stages[s]->numSegments.value = p.N[s];
        literal[s].numSegments.value = p.N[s];
        dsp.stages[s]->segmentSize.setTarget (p.micros[s]);
        literal[s].segmentSize.setTarget (p.micros[s]);
        dsp.stages[s]->mix.setTarget (p.mixes[s]);
        literal[s].mix.setTarget (p.mixes[s]);
    }

    auto setTone = [&] (float tone) {
        for (size_t s = 0; s < 3; ++s)
            dsp.stages[s]->toneFilter.tone.value = literal[s].toneFilter.tone.value = tone;
    };

    setTone (p.tone);
    // Both sides are reset after the settings, and the reference stages get the effect's per-stage
    // latency.
    dsp.reset();
    for (auto& stage : literal)
        stage.reset (dsp.getStageLatency());

    // Four latencies on top of 40 blocks leave a long stretch past the point where output is
    // compared.
    const int length = 40 * maxBlock + 4 * dsp.getLatencySamples();
    auto effect = noise (p.channels, length, 5);
    auto expected = effect;
    auto late = effect; // the input 2 D late, as the parallel stages hear it
    late.clear();
    for (int c = 0; c < p.channels; ++c)
        late.copyFrom (c, 2 * dsp.getStageLatency(), effect, c, 0, length - 2 * dsp.getStageLatency());

    // The sizes cycle through full blocks, single samples and odd lengths, none larger than
    // maxBlock.
    const int sizes[] = { 64, 64, 17, 64, 1, 63, 64, 40 };

    for (int start = 0, b = 0; start < length; ++b)
    {
        const auto n = std::min (sizes[b % 8], length - start);

        // Around the middle of the run, the tone and stage 2's mix change for both sides at once,
        // so ramps run during the comparison.
        if (start >= length / 2 && start - n < length / 2)
        {
            setTone (p.laterTone);
            dsp.stages[1]->mix.setTarget (p.laterSecondMix);
            literal[1].mix.setTarget (p.laterSecondMix);
        }

        juce::dsp::AudioBlock<float> block (effect.getArrayOfWritePointers(), (size_t) p.channels, (size_t) start, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        dsp.process (context);

        juce::dsp::AudioBlock<float> out (expected.getArrayOfWritePointers(), (size_t) p.channels, (size_t) start, (size_t) n);
        const juce::dsp::AudioBlock<const float> heard (late.getArrayOfWritePointers(), (size_t) p.channels, (size_t) start, (size_t) n);
        // Stays true while every stage so far has been silent. A sounding stage after only silent
        // ones is told so, which makes it the stage that writes rather than adds.
        bool earlierSilent = true;

        for (auto& stage : literal)
        {
            // A stage whose mix rests at 0 is given gain 0, and any other stage gain 1.
            const bool silent = stage.mix.isAtRest (0);
            if (p.parallel)
                stage.process (heard, n, out, silent ? 0.0f : 1.0f, true, earlierSilent, false);
            else
                stage.process (juce::dsp::AudioBlock<const float> (out), n, out, silent ? 0.0f : 1.0f, false, false, false);
            earlierSilent = earlierSilent && silent;
        }

        start += n;
    }

    // The dry bridge, the crossfade, and the rest of the block it ends in.
    const int valid = dsp.getLatencySamples() + Multistage::crossfadeLength + maxBlock;
    for (int c = 0; c < p.channels; ++c)
        for (int i = valid; i < length; ++i)
            ASSERT_EQ (effect.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;

    // Without this, two silent outputs would also agree.
    EXPECT_GT (effect.getMagnitude (valid, length - valid), 0.05f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AgainstLiteralStages, testing::Combine (testing::Values (
    ChainCase { "SeriesStereo", false, 2, 48000, { 31, 7, 91 }, { 11, 3.5f, 1 }, { 100, 37, 120 }, 0, 50, 20 },
    ChainCase { "SeriesMono", false, 1, 44100, { 2, 12, 5 }, { 48, 20.8f, 17 }, { 120, 60, 100 }, 80, 75, 100 },
    ChainCase { "SeriesFlatTone", false, 2, 44100, { 31, 31, 31 }, { 11, 11, 11 }, { 100, 0.5f, 100 }, 0, 100, 100 },
    ChainCase { "ParallelStereo", true, 2, 48000, { 31, 7, 91 }, { 11, 3.5f, 1 }, { 100, 37, 120 }, 0, 50, 20 },
    ChainCase { "ParallelMono", true, 1, 96000, { 9, 3, 44 }, { 5, 30, 1.5f }, { 80, 120, 20 }, 100, 0, 60 },
    ChainCase { "ParallelFirstStageSilent", true, 2, 44100, { 31, 7, 91 }, { 11, 3.5f, 1 }, { 0, 60, 100 }, 0, 40, 90 }), testing::Values (8, 4, 1)),
    [] (const testing::TestParamInfo<std::tuple<ChainCase, int>>& testCase)
    {
        // Names such as "SeriesStereo" get the lane name of the kernel width appended.
        return std::string (std::get<0> (testCase.param).name) + laneName (std::get<1> (testCase.param));
    });
// clang-format on

} // namespace
