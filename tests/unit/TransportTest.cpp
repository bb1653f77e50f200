// What a DAW does around the effect: plays silence or pre-roll before the
// transport starts, locates and loops while playing, bypasses and switches
// modes. Bounces of the same region must come out the same bit for bit,
// and no switch may click.
#include "../support/FakePlayHead.h"
#include "../support/ProcessorProbes.h"
#include "../support/TestSignals.h"
#include <gtest/gtest.h>

namespace
{
/** A setting: the defaults, or the busy parallel one that bounced
    differently in every export. */
void apply (PluginProcessor& processor, bool busy)
{
    if (! busy)
        return;

    setPlain (processor, "Mode", 1);
    setPlain (processor, "Tone", 40);
    const float stages[3][3] = { { 47, 23, 60 }, { 13, 5, 80 }, { 91, 1, 110 } };
    for (int s = 1; s <= 3; ++s)
    {
        setPlain (processor, ModelTree::ArgType_toString (ModelTree::NSegs, s), stages[s - 1][0]);
        setPlain (processor, ModelTree::ArgType_toString (ModelTree::SegSize, s), stages[s - 1][1]);
        setPlain (processor, ModelTree::ArgType_toString (ModelTree::SegMix, s), stages[s - 1][2]);
    }
}

/** A host at 48 kHz: processes `audio` in buffers whose sizes `nextSize`
    gives, telling the processor where its transport stands. */
struct Host
{
    explicit Host (bool busy)
    {
        apply (processor, busy);
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 2048);
    }

    ~Host() { processor.setPlayHead (nullptr); }

    /** Plays `audio`, with the transport rolling from `from` on the
        timeline, or stopped when `from` is negative. The play head tells
        the position in the buffers for which `reports (buffer index)`. */
    juce::AudioBuffer<float> play (
        const juce::AudioBuffer<float>& audio, juce::int64 from, const std::function<int()>& nextSize,
        const std::function<bool (int)>& reports = [] (int) { return true; })
    {
        juce::AudioBuffer<float> output (audio);
        juce::MidiBuffer midi;

        for (int start = 0, buffer = 0; start < audio.getNumSamples(); ++buffer)
        {
            const auto n = juce::jmin (nextSize(), audio.getNumSamples() - start);
            head.playing = from >= 0;
            head.time = from >= 0 ? from + start : 0;
            head.reporting = reports (buffer);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (block, midi);
            start += n;
        }

        return output;
    }

    PluginProcessor processor;
    FakePlayHead head;
};

std::function<int()> every (int size)
{
    return [size] { return size; };
}

/** Whether two outputs agree bit for bit from sample `from` on. */
bool sameFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c, from), b.getReadPointer (c, from), sizeof (float) * (size_t) (a.getNumSamples() - from)) != 0)
            return false;
    return true;
}

class Bounces : public testing::TestWithParam<bool>
{};

/** Whatever the host played before its transport started (nothing, or
    any number of samples of something else) and however it cuts its
    buffers, the region comes out the same from the latency on. */
TEST_P (Bounces, AreBitIdenticalWhateverCameBeforeAndAtEveryBuffer)
{
    const bool busy = GetParam();
    const auto region = noise (2, 24000, 5);
    const auto before = noise (2, 5000, 9);
    const auto bounce = [&] (int preRoll, const std::function<int()>& nextSize) {
        Host host (busy);
        if (preRoll > 0)
        {
            juce::AudioBuffer<float> played (2, preRoll);
            for (int c = 0; c < 2; ++c)
                played.copyFrom (c, 0, before, c, 0, preRoll);
            host.play (played, -1, every (preRoll % 300 + 1));
        }
        return host.play (region, 96000, nextSize);
    };

    const auto reference = bounce (0, every (512));
    const auto latency = Host (busy).processor.getLatencySamples();

    for (const auto preRoll : { 1, 7, 63, 64, 65, 100, 777, 1000, 2048, 4095 })
        EXPECT_TRUE (sameFrom (bounce (preRoll, every (512)), reference, latency)) << preRoll << " samples before";

    juce::Random random (3);
    const std::pair<const char*, std::function<int()>> buffers[] = { { "32", every (32) },
                                                                     { "64", every (64) },
                                                                     { "2048", every (2048) },
                                                                     { "irregular", [&random] { return 1 + random.nextInt (3000); } } };

    for (const auto& [name, nextSize] : buffers)
        EXPECT_TRUE (sameFrom (bounce (300, nextSize), reference, latency)) << "buffers of " << name;
}

/** A loop: the transport jumps back to the loop's start while rolling;
    every pass comes out the same from the latency on. */
TEST_P (Bounces, EveryPassOfALoopIsTheSame)
{
    const bool busy = GetParam();
    const auto loop = noise (2, 9000, 4);
    Host host (busy);
    host.play (noise (2, 3333, 8), -1, every (256));

    std::vector<juce::AudioBuffer<float>> passes;
    for (int pass = 0; pass < 3; ++pass)
        passes.push_back (host.play (loop, 48000, every (pass == 1 ? 100 : 256)));

    const auto latency = host.processor.getLatencySamples();
    EXPECT_TRUE (sameFrom (passes[1], passes[0], latency));
    EXPECT_TRUE (sameFrom (passes[2], passes[0], latency));
}

/** A host starts its transport some way before the region, after a
    pre-roll whose length follows its buffer size, and plays silence up to
    the region: wherever it started, at any buffer size, what comes out for
    the region (from the latency on, where a host's latency compensation
    puts the region) is the same. */
TEST_P (Bounces, AreBitIdenticalWhereverTheTransportStartedInTheSilenceBefore)
{
    const bool busy = GetParam();
    const juce::int64 regionStart = 96037;
    const auto region = noise (2, 12000, 6);
    const auto bounce = [&] (int startedBefore, const std::function<int()>& nextSize) {
        juce::AudioBuffer<float> audio (2, startedBefore + region.getNumSamples());
        audio.clear();
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, startedBefore, region, c, 0, region.getNumSamples());

        Host host (busy);
        host.play (noise (2, 700, 2), -1, every (100));
        const auto played = host.play (audio, regionStart - startedBefore, nextSize);
        const auto latency = host.processor.getLatencySamples();
        juce::AudioBuffer<float> forRegion (2, region.getNumSamples() - latency);
        for (int c = 0; c < 2; ++c)
            forRegion.copyFrom (c, 0, played, c, startedBefore + latency, forRegion.getNumSamples());
        return forRegion;
    };

    const auto reference = bounce (5000, every (512));

    juce::Random random (5);
    const std::pair<const char*, std::function<int()>> buffers[] = { { "32", every (32) },
                                                                     { "64", every (64) },
                                                                     { "512", every (512) },
                                                                     { "2048", every (2048) },
                                                                     { "irregular", [&random] { return 1 + random.nextInt (3000); } } };

    for (const auto startedBefore : { 0, 1, 5, 59, 63, 64, 65, 123, 1147, 3001 })
        for (const auto& [name, nextSize] : buffers)
            EXPECT_TRUE (sameFrom (bounce (startedBefore, nextSize), reference, 0))
                << "started " << startedBefore << " samples before, buffers of " << name;
}

/** An LV2 host tells the position only where it changes (here at the start
    and once a beat): the blocks between go on rolling, as they do with a
    host that tells it every block. */
TEST_P (Bounces, AHostThatTellsThePositionOnlyNowAndThenGivesTheSame)
{
    const bool busy = GetParam();
    const auto audio = noise (2, 60000, 12);
    const auto bounce = [&] (const std::function<bool (int)>& reports) {
        Host host (busy);
        return host.play (audio, 48000, every (64), reports);
    };

    EXPECT_TRUE (sameFrom (bounce ([] (int buffer) { return buffer % 375 == 0; }), bounce ([] (int) { return true; }), 0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Bounces, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& testCase) { return testCase.param ? "BusyParallel" : "Defaults"; });
// clang-format on

/** Without a play head, or with the transport stopped, nothing restarts:
    the output is what it always was. */
TEST (Transport, WithoutAPlayHeadNothingRestarts)
{
    const auto input = noise (2, 12000, 2);
    juce::MidiBuffer midi;
    const auto render = [&] (FakePlayHead* head) {
        PluginProcessor processor;
        processor.setPlayHead (head);
        processor.prepareToPlay (48000.0, 512);
        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += 500)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (500, output.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
        processor.setPlayHead (nullptr);
        return output;
    };

    FakePlayHead stopped;
    EXPECT_TRUE (sameFrom (render (nullptr), render (&stopped), 0));
}

//==============================================================================
/** The largest step from one sample to the next in [from, to), on either
    channel. */
float largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float largest = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = juce::jmax (1, from); i < juce::jmin (to, audio.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));
    return largest;
}

struct SwitchCase
{
    const char* name;
    std::function<void (PluginProcessor&)> before, atSwitch;
    bool bypassFromSwitch = false, bypassUntilSwitch = false;
    bool restartAtSwitch = false;
};

class HostSwitches : public testing::TestWithParam<SwitchCase>
{};

/** Around a switch the output steps no further from one sample to the next
    than the dry signal or the effect before or after the switch does in
    the same stretch: a fade, not a cut. */
TEST_P (HostSwitches, NeverClick)
{
    const auto& p = GetParam();

    // Low enough that the input's own steps are small, so that a cut shows.
    juce::AudioBuffer<float> input (2, 30000);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.5f * std::sin ((float) i * 0.013f + (float) c) + 0.2f * std::sin ((float) i * 0.21f));

    const int switchAt = 15000;
    const auto render = [&] (int mode) // 0: as the case goes, 1: as before all along, 2: as after all along, 3: dry
    {
        PluginProcessor processor;
        FakePlayHead head;
        head.playing = true;
        processor.setPlayHead (&head);
        p.before (processor);
        if (mode == 2)
            p.atSwitch (processor);
        processor.prepareToPlay (48000.0, 500);

        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += 500)
        {
            if (start == switchAt && mode == 0)
            {
                p.atSwitch (processor);
                if (p.restartAtSwitch)
                    head.time += 100000; // a locate
            }

            head.time += start == 0 ? 0 : 500;
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 500);
            const auto bypassed = mode == 3
                                  || (mode == 0 && ((p.bypassFromSwitch && start >= switchAt) || (p.bypassUntilSwitch && start < switchAt)))
                                  || (mode == 1 && p.bypassUntilSwitch) || (mode == 2 && p.bypassFromSwitch);
            bypassed ? processor.processBlockBypassed (block, midi) : processor.processBlock (block, midi);
        }
        processor.setPlayHead (nullptr);
        return output;
    };

    const auto output = render (0);
    const int from = switchAt - 200, to = switchAt + 4000;
    const auto allowed =
        std::max ({ largestStep (render (1), from, to), largestStep (render (2), from, to), largestStep (render (3), from, to) });
    EXPECT_LE (largestStep (output, from, to), allowed * 1.05f) << p.name;
}

void parallelBusy (PluginProcessor& processor)
{
    apply (processor, true);
}
void seriesBusy (PluginProcessor& processor)
{
    apply (processor, true);
    setPlain (processor, "Mode", 0);
}

void silence (PluginProcessor& processor)
{
    for (int s = 1; s <= 3; ++s)
        setPlain (processor, ModelTree::ArgType_toString (ModelTree::SegMix, s), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, HostSwitches, testing::Values (
    SwitchCase { "BypassOnSeries", seriesBusy, [] (PluginProcessor&) {}, true },
    SwitchCase { "BypassOnParallel", parallelBusy, [] (PluginProcessor&) {}, true },
    SwitchCase { "BypassOffSeries", seriesBusy, [] (PluginProcessor&) {}, false, true },
    SwitchCase { "BypassOffParallel", parallelBusy, [] (PluginProcessor&) {}, false, true },
    SwitchCase { "SeriesToParallel", seriesBusy, [] (PluginProcessor& p) { setPlain (p, "Mode", 1); } },
    SwitchCase { "ParallelToSeries", parallelBusy, [] (PluginProcessor& p) { setPlain (p, "Mode", 0); } },
    SwitchCase { "AllStagesFallSilent", seriesBusy, [] (PluginProcessor& p) { silence (p); } },
    SwitchCase { "ParallelStagesFallSilent", parallelBusy, [] (PluginProcessor& p) { silence (p); } },
    SwitchCase { "StagesReturnFromSilence", [] (PluginProcessor& p) { seriesBusy (p); silence (p); }, seriesBusy },
    SwitchCase { "RestartSeries", seriesBusy, [] (PluginProcessor&) {}, false, false, true },
    SwitchCase { "RestartParallel", parallelBusy, [] (PluginProcessor&) {}, false, false, true }),
    [] (const testing::TestParamInfo<SwitchCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on
} // namespace
