// What a DAW does around the effect: plays silence or pre-roll before the
// transport starts, locates and loops while playing, bypasses and switches
// modes. Bounces of the same region must come out the same bit for bit,
// and no switch may click.
#include "../support/FakePlayHead.h"
#include "../support/HostTransports.h"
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

//==============================================================================
// Hosts whose play heads are not sample-exact: the effect restarts only where
// the timeline really jumps, and is heard everywhere else.

using host_transports::Transport;

struct TransportCase
{
    Transport transport;
    bool busy;
    int buffer;
};

class HostTransports : public testing::TestWithParam<TransportCase>
{};

TEST_P (HostTransports, RestartOnlyWhereTheTimelineJumps)
{
    const auto& p = GetParam();
    const auto input = noise (2, 6 * 48000, 21);
    const auto render = [&] (const Transport* transport) {
        PluginProcessor processor;
        apply (processor, p.busy);
        processor.prepareToPlay (48000.0, p.buffer);
        if (transport == nullptr)
        {
            auto output = input;
            juce::MidiBuffer midi;
            for (int start = 0; start < output.getNumSamples(); start += p.buffer)
            {
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                                juce::jmin (p.buffer, output.getNumSamples() - start));
                processor.processBlock (block, midi);
            }
            return output;
        }
        return host_transports::play (processor, *transport, input, p.buffer);
    };

    const auto output = render (&p.transport);
    const auto exact = render (&host_transports::table().front());
    const auto latency = Host (p.busy).processor.getLatencySamples();
    const auto share = host_transports::wetShare (output, render (nullptr), input, latency);
    EXPECT_GE (share, p.transport.wetShare) << "wet in " << share * 100 << " % of the windows";

    const auto length = input.getNumSamples();
    if (! p.transport.jumps)
    {
        EXPECT_TRUE (host_transports::sameIn (output, exact, 0, length)) << "restarted where the timeline did not jump";
        return;
    }

    const int jumpAt = std::string (p.transport.name) == "Loop" ? host_transports::loopLength : host_transports::locateAt;
    EXPECT_TRUE (host_transports::sameIn (output, exact, 0, jumpAt)) << "restarted before the jump";
    EXPECT_FALSE (host_transports::sameIn (output, exact, jumpAt, length)) << "no restart at the jump";
}

std::vector<TransportCase> transportCases()
{
    std::vector<TransportCase> cases;
    for (const auto& transport : host_transports::table())
        for (const bool busy : { false, true })
            for (const int buffer : { 64, 512 })
                cases.push_back ({ transport, busy, buffer });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Table, HostTransports, testing::ValuesIn (transportCases()), [] (const testing::TestParamInfo<TransportCase>& c) {
    return std::string (c.param.transport.name) + (c.param.busy ? "Busy" : "Defaults") + std::to_string (c.param.buffer);
});

/** A host's lead-in: rolling from a stop at the timeline's start, it plays
    the silence before 0 for a while, reporting position 0 all along, then
    the region from 0 (reported 0 once more, then moving on). Whatever the
    lead-in's length and the buffer, the region comes out as from a host
    that starts right at 0, from the region's first sample. */
TEST_P (Bounces, ALeadInThatStandsAtTheStartGivesTheSameAsStartingThere)
{
    const bool busy = GetParam();
    const auto region = noise (2, 20000, 17);

    for (const juce::int64 at : { (juce::int64) 0, (juce::int64) 100003 })
    {
        const auto reference = Host (busy).play (region, at, every (512));

        for (const int buffer : { 64, 512, 2048 })
            for (const int leadInBlocks : { 1, 3, 8 })
            {
                Host host (busy);
                host.play (noise (2, 3000, 3), -1, every (256)); // monitoring before the start
                juce::AudioBuffer<float> leadIn (2, leadInBlocks * buffer);
                leadIn.clear();
                juce::MidiBuffer midi;
                host.head.playing = true;
                host.head.time = at;
                for (int b = 0; b < leadInBlocks; ++b)
                {
                    juce::AudioBuffer<float> block (leadIn.getArrayOfWritePointers(), 2, b * buffer, buffer);
                    host.processor.processBlock (block, midi);
                }

                EXPECT_TRUE (sameFrom (host.play (region, at, every (buffer)), reference, host.processor.getLatencySamples()))
                    << "at " << at << ", buffer " << buffer << ", lead-in of " << leadInBlocks << " blocks";
            }
    }
}

/** A prepare while the transport rolls (a host changing its buffer size in
    the middle of playback) leaves the output as a fresh start at the
    position where playing goes on. */
TEST_P (Bounces, APrepareWhileRollingGivesAFreshStartThere)
{
    const bool busy = GetParam();
    const auto audio = noise (2, 20000, 19);
    const juce::int64 goesOnAt = 250000;

    Host fresh (busy);
    const auto reference = fresh.play (audio, goesOnAt, every (512));

    Host host (busy);
    host.play (noise (2, 30000, 23), 200000, every (512));
    host.processor.prepareToPlay (48000.0, 1024);
    EXPECT_TRUE (sameFrom (host.play (audio, goesOnAt, every (512)), reference, 0));
}

/** Positions at the ends of a 64-bit timeline, and jumps between them,
    are handled without overflow (the sanitizer build checks the
    arithmetic) and give finite sound. */
TEST (Transport, PositionsAtTheEndsOfTheTimelineAreSafe)
{
    const auto audio = noise (2, 8000, 29);
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();
    const juce::int64 positions[] = { most, most - 100, least, least + 1, 0, most, -1, least };

    Host host (true);
    host.head.playing = true;
    juce::MidiBuffer midi;

    for (const auto at : positions)
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            host.head.time = at;
            auto block = audio;
            host.processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << at;
        }
}
