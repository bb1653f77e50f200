/*
 * Tests the PluginProcessor as a host sees it: accepted bus layouts, fixed identity answers,
 * programs mapped onto the preset library, latency, and the audio it renders. The audio tests
 * drive processBlock or processBlockBypassed through the run helpers, which cut one input buffer
 * into host blocks and process each block in place in a shared output buffer; results are compared
 * bit for bit with memcmp or scanned for pulse peaks. Program tests compare the plain value of
 * every canonical parameter between the processor under test and a second processor loaded through
 * the preset menu's path. Work the message thread does later is awaited with the message-pump
 * helpers.
 */
#include "../support/AudioThreadProbe.h"
#include "../support/MessagePump.h"
#include "../support/ProcessorProbes.h"
#include "../support/TestSignals.h"
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// One bus layout case: a name for the test output, input and output channel sets, and whether the
// processor must accept the pair.
struct LayoutCase
{
    const char* name;
    Set input, output;
    bool accepted;
};

class BusLayouts : public testing::TestWithParam<LayoutCase>
{};

// checkBusesLayoutSupported and setBusesLayout must agree: a layout is either both reported as
// supported and applied, or neither.
TEST_P (BusLayouts, AcceptsOnlyMatchingMonoOrStereo)
{
    PluginProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted) << GetParam().name;
    EXPECT_EQ (processor.setBusesLayout (layout), GetParam().accepted) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BusLayouts, testing::Values (
    LayoutCase { "MonoToMono", Set::mono(), Set::mono(), true },
    LayoutCase { "StereoToStereo", Set::stereo(), Set::stereo(), true },
    LayoutCase { "MonoToStereo", Set::mono(), Set::stereo(), false },
    LayoutCase { "StereoToMono", Set::stereo(), Set::mono(), false },
    LayoutCase { "DisabledOutput", Set::stereo(), Set::disabled(), false },
    LayoutCase { "BothDisabled", Set::disabled(), Set::disabled(), false },
    LayoutCase { "QuadToQuad", Set::quadraphonic(), Set::quadraphonic(), false }),
    [] (const testing::TestParamInfo<LayoutCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (PluginProcessor, IdentityBusesAndFixedAnswers)
{
    // A default-constructed processor is expected to have stereo main buses and to be at program
    // 0.
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "Palimpsester_v1-1");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    // 37 programs: Default, 35 factory presets, and a last entry naming a user or edited preset;
    // index 37 is past the end and names nothing.
    EXPECT_EQ (processor.getNumPrograms(), 37);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "Black pepper");
    EXPECT_EQ (processor.getProgramName (35), "Zentrovox called");
    EXPECT_EQ (processor.getProgramName (36), "(user or edited preset)");
    EXPECT_EQ (processor.getProgramName (37), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

// Reads every canonical parameter as a plain value, in the same order each time, so two processors
// can be compared vector to vector.
std::vector<float> plainValues (PluginProcessor& processor)
{
    std::vector<float> values;
    for (const auto& id : ModelTree::canonicalIds())
        values.push_back (plainValue (processor, id));
    return values;
}

/** Every program a host lists loads what the preset menu loads, as one
    undoable step, and the library (so the selector) names it; "Default"
    brings back the defaults and leaves nothing loaded. */
TEST (Programs, EachLoadsWhatThePresetMenuLoads)
{
    PluginProcessor processor;
    // Captured before any program is chosen, so program 0 can be checked against it later.
    const auto defaults = plainValues (processor);
    const auto factory = processor.presetManager.factoryListing();
    // The 2 extra programs are Default at index 0 and the last, unlisted entry.
    ASSERT_EQ ((int) factory.size() + 2, processor.getNumPrograms());

    for (int program = 1; program <= (int) factory.size(); ++program)
    {
        // Program p is factory entry p - 1, since program 0 is Default: program 1 is factory[0],
        // which is "Black pepper".
        const auto& preset = factory[(size_t) program - 1];
        EXPECT_EQ (processor.getProgramName (program), preset.name);

        // A fresh processor per preset, loaded by id through the preset manager, gives the values
        // the menu would load.
        PluginProcessor fromMenu;
        ASSERT_TRUE (fromMenu.presetManager.loadPreset (preset.id).wasOk());

        processor.setCurrentProgram (program);
        EXPECT_EQ (plainValues (processor), plainValues (fromMenu)) << preset.name;
        EXPECT_EQ (processor.getCurrentProgram(), program);
        EXPECT_EQ (processor.presetManager.getLoadedTitle(), preset.name);
        // The program change must be undoable, so the undo manager has something to undo after
        // each load.
        EXPECT_TRUE (processor.tree.undoManager.canUndo());
    }

    // Program 0 restores the defaults and clears the loaded title.
    processor.setCurrentProgram (0);
    EXPECT_EQ (plainValues (processor), defaults);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.presetManager.getLoadedTitle(), "");

    // Out of range, or the program that names what is loaded: nothing
    // happens.
    processor.setCurrentProgram (2);
    // Snapshot after loading program 2; the three following calls must leave it as is.
    const auto loaded = plainValues (processor);
    // 37 and -1 lie outside 0–36, and 36 is the unlisted program, which only names what is loaded.
    processor.setCurrentProgram (37);
    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (36);
    EXPECT_EQ (plainValues (processor), loaded);
}

/** The current program names what is loaded: a listed preset only while
    its values are the ones in use; an edited preset or a user preset is the
    last program, named as the preset box names it. Choosing the program
    loaded last, after an edit, loads it again. */
TEST (Programs, TheCurrentProgramNamesWhatIsLoaded)
{
    PluginProcessor processor;
    // The last program index, 36 with the 35 factory presets.
    const auto unlisted = processor.getNumPrograms() - 1;
    const auto defaults = plainValues (processor);

    // Editing the defaults makes the unlisted program current, named "New*".
    setPlain (processor, "Tone", 12);
    EXPECT_EQ (processor.getCurrentProgram(), unlisted);
    EXPECT_EQ (processor.getProgramName (unlisted), "New*");
    processor.setCurrentProgram (0);
    EXPECT_EQ (plainValues (processor), defaults);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.setCurrentProgram (3);
    const auto third = plainValues (processor);
    const auto thirdName = processor.getProgramName (3);
    // Editing after program 3 makes the unlisted program current, named as program 3 with "*"
    // added.
    setPlain (processor, "Tone", -12);
    EXPECT_EQ (processor.getCurrentProgram(), unlisted);
    EXPECT_EQ (processor.getProgramName (unlisted), thirdName + "*");
    // Choosing program 3 again reloads its stored values, dropping the edit.
    processor.setCurrentProgram (3);
    EXPECT_EQ (plainValues (processor), third);
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    // A user preset is never "Default".
    setPlain (processor, "Tone", 5);
    // getNonexistentChildFile picks a name not yet taken in the presets folder, so no existing
    // preset is overwritten.
    const auto file = processor.presetManager.getPresetsFolder().getNonexistentChildFile ("Mine", ".pl11");
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (processor.savePresetState (file));
    // Adopting the saved file makes it the loaded preset; the unlisted program then takes the
    // file's name without its extension.
    processor.presetManager.adoptFile (file);
    EXPECT_EQ (processor.getCurrentProgram(), unlisted);
    EXPECT_EQ (processor.getProgramName (unlisted), file.getFileNameWithoutExtension());
    file.deleteFile();
}

/** A program chosen on another thread (a host's audio thread among them)
    is taken without allocating or waiting there, and loaded on the message
    thread. */
TEST (Programs, AChoiceOffTheMessageThreadIsLoadedByTheMessageThread)
{
    PluginProcessor processor, fromMenu;
    // factoryPresetIdNamed returns a library id, not a program index, so the program index is
    // found by matching names below.
    const auto funboi = processor.presetManager.factoryPresetIdNamed ("Funboi");
    ASSERT_TRUE (fromMenu.presetManager.loadPreset (funboi).wasOk());
    int program = -1;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i) == "Funboi")
            program = i;
    // Greater than 0: the preset was found and is not Default.
    ASSERT_GT (program, 0);
    const auto before = plainValues (processor);

    int allocations = -1, sleeps = -1;
    std::thread audioThread ([&] {
        // Allocations and sleeps are counted only between arm and disarm, so only
        // setCurrentProgram itself is measured.
        audio_thread_probe::arm();
        processor.setCurrentProgram (program);
        audio_thread_probe::disarm();
        allocations = audio_thread_probe::allocations();
        sleeps = audio_thread_probe::sleeps();
    });
    audioThread.join();

    // Right after the join the values have not changed: the load waits for the message thread.
    EXPECT_EQ (plainValues (processor), before);
    // When the probe is not available here, only the deferred load is checked.
    if (audio_thread_probe::available())
    {
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (sleeps, 0);
    }

    // pumpUntil runs the message loop until the values match those loaded through the menu.
    EXPECT_TRUE (pumpUntil ([&] { return plainValues (processor) == plainValues (fromMenu); }));
    EXPECT_EQ (processor.getCurrentProgram(), program);
}

/** A program chosen off the message thread that has not been loaded yet is
    older than a state the host restores after it: the state stays (before,
    the program overwrote the restored session a moment later). */
TEST (Programs, APendingChoiceIsDroppedByALaterRestore)
{
    PluginProcessor processor, session;
    // Session state comes from a second processor with two values changed, so it differs from both
    // the defaults and the chosen program.
    setPlain (session, "Tone", 12);
    setPlain (session, "2- Seg Mix", 77);
    juce::MemoryBlock sessionState;
    session.getStateInformation (sessionState);

    // Program 5 is chosen off the message thread, so its load is left pending.
    std::thread hostThread ([&] { processor.setCurrentProgram (5); });
    hostThread.join();
    // The restore runs on this thread before any messages are pumped, so it comes after the
    // pending choice.
    processor.setStateInformation (sessionState.getData(), (int) sessionState.getSize());

    // Pumps messages so that a pending load, had it been kept, would have run before the check.
    pumpMessages (400);
    EXPECT_EQ (plainValues (processor), plainValues (session));
}

/** The host hears of every preset load, the editor's included, so that its
    display of the current program follows. */
TEST (Programs, TheHostIsToldOfEveryPresetLoad)
{
    // Counts only change notifications whose details carry the programChanged flag.
    struct ProgramListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            programChanges += details.programChanged ? 1 : 0;
        }
        int programChanges = 0;
    };

    PluginProcessor processor;
    ProgramListener listener;
    processor.addListener (&listener);
    // The preset is loaded through the preset manager directly, not through setCurrentProgram, and
    // the host must still hear of it.
    ASSERT_TRUE (processor.presetManager.loadPreset (processor.presetManager.factoryPresetIdNamed ("Funboi")).wasOk());
    EXPECT_GE (listener.programChanges, 1);
    processor.removeListener (&listener);
}

TEST (PluginProcessor, FreshInstanceHasDefaultsAndNothingToUndo)
{
    PluginProcessor processor;

    for (const auto& id : ModelTree::canonicalIds())
    {
        auto* parameter = processor.tree.parameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }

    // Stage 1 mix defaults to 100 %, while stage 2 mix defaults to normalised 0.
    EXPECT_FLOAT_EQ (processor.tree.parameter ("1- Seg Mix")->convertFrom0to1 (processor.tree.parameter ("1- Seg Mix")->getValue()),
                     100.0f);
    EXPECT_FLOAT_EQ (processor.tree.parameter ("2- Seg Mix")->getValue(), 0.0f);
    EXPECT_FALSE (processor.tree.undoManager.canUndo());
    EXPECT_FALSE (processor.tree.undoManager.canRedo());
    // Neither flag is set until state is restored or a bypassed block is processed.
    EXPECT_FALSE (processor.stateLoaded);
    EXPECT_FALSE (processor.wasBypassed);
}

// Sets the three stage mixes to one normalised value; each id is built from the SegMix type and
// the stage number 1 to 3.
void setAllStageMixes (PluginProcessor& processor, float normalised)
{
    for (int stage = 1; stage <= 3; ++stage)
        processor.tree.parameter (ModelTree::ArgType_toString (ModelTree::SegMix, stage))->setValueNotifyingHost (normalised);
}
/** Runs `input` through the processor in host blocks of the sizes that
    `nextBlockSize` gives, bypassed where `bypassedAt` says so for the
    block's first sample. */
juce::AudioBuffer<float> run (
    PluginProcessor& processor, const juce::AudioBuffer<float>& input, const std::function<int()>& nextBlockSize,
    const std::function<bool (int)>& bypassedAt = [] (int) { return false; })
{
    // The output starts as a copy of the input, and every block is processed in place inside it.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples();)
    {
        // The last block is clipped to what remains: 30000 samples in blocks of 8192 run 8192,
        // 8192, 8192, then 5424.
        const auto n = juce::jmin (nextBlockSize(), input.getNumSamples() - start);
        // The block refers to output's own channel memory from `start` on, for n samples, so
        // processing writes straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        // Bypass is chosen once per block, from the block's first sample index.
        bypassedAt (start) ? processor.processBlockBypassed (block, midi) : processor.processBlock (block, midi);
        start += n;
    }

    return output;
}

// Fixed block size, bypassed either for the whole run or not at all.
juce::AudioBuffer<float> run (PluginProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize, bool bypassed = false)
{
    return run (
        processor, input, [blockSize] { return blockSize; }, [bypassed] (int) { return bypassed; });
}

juce::AudioBuffer<float> impulse (int channels, int samples, int at)
{
    // The tests that use this read the result as a single unit sample at `at`.
    return impulses (channels, samples, at, 1 << 30);
}

constexpr float barelyMixed = 0.01f; // percent: sounding, yet nearly transparent

void configure (PluginProcessor& processor, bool parallel, float mix1, float mix2, float mix3)
{
    // Tone at 100 in every configuration; only the mode and the three mixes vary between callers.
    setPlain (processor, "Mode", parallel ? 1.0f : 0.0f);
    setPlain (processor, "Tone", 100.0f);
    setPlain (processor, "1- Seg Mix", mix1);
    setPlain (processor, "2- Seg Mix", mix2);
    setPlain (processor, "3- Seg Mix", mix3);
}

/** The latency is one internal block and three stages at that block,
    whatever the host's buffer. */
TEST (PluginProcessor, ReportsTheSameLatencyAtEveryHostBuffer)
{
    PluginProcessor processor;

    for (int hostBlock : { 1, 37, 64, 512, 8192 })
    {
        processor.prepareToPlay (44100.0, hostBlock);
        // 64 + 3 × 262 = 850 samples at 44.1 kHz and 901 at 48 kHz; host block sizes from 1 to
        // 8192 change neither.
        EXPECT_EQ (processor.getLatencySamples(), 64 + 3 * 262) << hostBlock;
        processor.prepareToPlay (48000.0, hostBlock);
        EXPECT_EQ (processor.getLatencySamples(), 901) << hostBlock;
    }
}

// One sound setting: a name, series or parallel mode, and the plain mix percentages of stages 1 to
// 3.
struct SoundCase
{
    const char* name;
    bool parallel;
    float mixes[3];
};

const SoundCase soundCases[] = {
    { "Defaults", false, { 100, 0, 0 } },
    { "SeriesAllSounding", false, { 120, 60, 35 } },
    { "ParallelAllSounding", true, { 120, 60, 35 } },
    { "AllSilent", false, { 0, 0, 0 } },
};

class AtEveryHostBuffer : public testing::TestWithParam<SoundCase>
{};

/** With constant settings the same input gives the same output, bit for
    bit, however the host cuts it: one sample at a time, odd sizes, blocks
    far larger than it announced, sizes that change from block to block. */
TEST_P (AtEveryHostBuffer, TheOutputIsBitIdentical)
{
    const auto& p = GetParam();
    const auto input = noise (2, 30000, 3);

    // Builds a fresh processor for every rendering, so no state carries over from one host-buffer
    // pattern to the next.
    auto render = [&] (std::function<int()> nextBlockSize) {
        PluginProcessor processor;
        configure (processor, p.parallel, p.mixes[0], p.mixes[1], p.mixes[2]);
        setPlain (processor, "Tone", 40.0f);
        setPlain (processor, "2- N Segs", 5.0f);
        setPlain (processor, "3- Seg Size", 1.5f);
        // The processor is told blocks of 512, while later host blocks go up to 10000.
        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (processor.getLatencySamples(), 901);
        return run (processor, input, nextBlockSize);
    };

    // The reference is rendered in blocks of 64, the same size as the 64 samples in the latency.
    const auto reference = render ([] { return 64; });
    // Fixed seed so the random block sizes, 1 to 10000 since nextInt(10000) gives 0 to 9999,
    // repeat on every run.
    juce::Random random (11);

    const std::pair<const char*, std::function<int()>> hostBuffers[] = {
        { "1", [] { return 1; } },
        { "37", [] { return 37; } },
        { "512", [] { return 512; } },
        { "8192", [] { return 8192; } },
        { "random", [&random] { return 1 + random.nextInt (10000); } },
    };

    for (const auto& [name, nextBlockSize] : hostBuffers)
    {
        const auto output = render (nextBlockSize);

        // memcmp demands identical bits, not values within a tolerance.
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (
                std::memcmp (output.getReadPointer (c), reference.getReadPointer (c), sizeof (float) * (size_t) output.getNumSamples()), 0)
                << p.name << ", host blocks of " << name << ", channel " << c;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AtEveryHostBuffer, testing::ValuesIn (soundCases),
                          [] (const testing::TestParamInfo<SoundCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (PluginProcessor, BypassDelaysByTheLatency)
{
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    const auto latency = processor.getLatencySamples();

    // Bypassed throughout: an impulse at sample 100 in a buffer of latency + 512 samples.
    const auto bypassed = run (processor, impulse (2, latency + 512, 100), 256, true);
    EXPECT_TRUE (processor.wasBypassed);
    for (int c = 0; c < 2; ++c)
    {
        // The impulse comes out at 100 + latency with unit gain.
        EXPECT_EQ (bypassed.getSample (c, 100 + latency), 1.0f);
        // A max-minus-min span of exactly 1 over the whole buffer means every other sample is 0.
        EXPECT_EQ (bypassed.findMinMax (c, 0, latency + 512).getLength(), 1.0f);
    }

    // One unbypassed block clears wasBypassed, so the flag follows the latest kind of call.
    run (processor, impulse (2, 256, 10), 256);
    EXPECT_FALSE (processor.wasBypassed);
}

struct BypassCase
{
    const char* name;
    bool parallel;
    int from, to; // the span of input samples during which the host bypasses
};

class AcrossBypass : public testing::TestWithParam<BypassCase>
{};

/** Bypass on and off: the dry line carries the sound while the stages
    restart, so every pulse comes out once, at the reported latency. */
TEST_P (AcrossBypass, EveryPulseComesOutOnceAtTheLatency)
{
    const auto& p = GetParam();
    PluginProcessor processor;
    // Parallel mode sounds stage 1 only, barely mixed; series sounds all three, barely mixed, so
    // each bump keeps one peak above 0.5.
    configure (processor, p.parallel, barelyMixed, p.parallel ? 0.0f : barelyMixed, p.parallel ? 0.0f : barelyMixed);
    processor.prepareToPlay (48000.0, 100);
    const auto latency = processor.getLatencySamples();

    // Bumps start at 40 and repeat every 151 samples: 40, 191, 342 and so on.
    const int total = 20000, first = 40, spacing = 151;
    // Host blocks of 100; a block is bypassed when its first sample lies in [from, to), so
    // 3000–3300 bypasses the blocks at 3000, 3100 and 3200.
    const auto output = run (
        processor, bumps (2, total, first, spacing), [] { return 100; }, [&p] (int start) { return start >= p.from && start < p.to; });

    std::vector<int> expected;
    // Each bump is expected once, shifted by the latency, but only if its whole bump fits in the
    // buffer; at 48 kHz the latency is 901, so the first peak is at 941.
    for (int t = first; t + latency + bumpHalfWidth < total; t += spacing)
        expected.push_back (t + latency);

    // Peaks above 0.5 on each channel must match the list exactly: none lost, none doubled, none
    // moved.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (peaks (output, c, 0.5f), expected) << p.name << ", channel " << c;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, AcrossBypass, testing::Values (
    BypassCase { "SeriesLongBypass", false, 3000, 9000 },
    BypassCase { "SeriesShortBypass", false, 3000, 3300 },
    BypassCase { "ParallelLongBypass", true, 3000, 9000 },
    BypassCase { "ParallelShortBypass", true, 3000, 3300 },
    BypassCase { "BypassedFromTheStart", false, 0, 5000 }),
    [] (const testing::TestParamInfo<BypassCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (PluginProcessor, EmptyBlocksAreLeftAlone)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    juce::MidiBuffer midi;

    // Two channels with zero samples, given to both the normal and the bypassed path.
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    processor.processBlockBypassed (noSamples, midi);

    // Channels with no data: 0 channels of 32 samples.
    juce::AudioBuffer<float> noChannels (0, 32);
    processor.processBlock (noChannels, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (PluginProcessor, MonoDryPathDelaysByTheLatency)
{
    PluginProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    // The mono-in, mono-out layout must be accepted before playback is prepared.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    processor.prepareToPlay (44100.0, 128);
    // All mixes at 0 leave only the dry path sounding.
    setAllStageMixes (processor, 0.0f);

    const auto latency = processor.getLatencySamples();
    const auto output = run (processor, impulse (1, latency + 1024, 300), 128);
    EXPECT_EQ (output.getSample (0, 300 + latency), 1.0f);
    // The largest magnitude over the whole output is 1, so the impulse is not doubled or spread.
    EXPECT_EQ (output.getMagnitude (0, 0, output.getNumSamples()), 1.0f);
}

class NonFiniteInput : public testing::TestWithParam<SoundCase>
{};

/** NaN and infinite samples are taken as silence: the output is exactly
    that of the same input with those samples zeroed, processed or bypassed. */
TEST_P (NonFiniteInput, IsTakenAsSilence)
{
    const auto& p = GetParam();
    auto clean = noise (2, 6000, 5);
    auto dirty = clean;

    // Every 397th sample from 100 on is replaced.
    for (int i = 100; i < 6000; i += 397)
    {
        // The channel alternates; the value is NaN when (i / 397) % 3 is 0, otherwise infinity
        // signed by the parity of i: i = 100 gives channel 0, NaN; i = 497 gives channel 1,
        // -infinity; i = 894 gives channel 0, +infinity.
        const auto c = (i / 397) % 2;
        // The clean input holds 0 at the same places, so both renderings should agree bit for bit.
        clean.setSample (c, i, 0.0f);
        dirty.setSample (c, i,
                         (i / 397) % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                            : std::numeric_limits<float>::infinity() * (i % 2 == 0 ? 1.0f : -1.0f));
    }

    for (bool bypassed : { false, true })
    {
        // Each input gets its own fresh processor, so the two renderings start from the same
        // state.
        auto render = [&] (const juce::AudioBuffer<float>& input) {
            PluginProcessor processor;
            configure (processor, p.parallel, p.mixes[0], p.mixes[1], p.mixes[2]);
            processor.prepareToPlay (48000.0, 256);
            return run (processor, input, 256, bypassed);
        };

        const auto fromClean = render (clean);
        const auto fromDirty = render (dirty);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (fromClean.getReadPointer (c), fromDirty.getReadPointer (c), sizeof (float) * 6000), 0)
                << p.name << (bypassed ? ", bypassed" : "") << ", channel " << c;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, NonFiniteInput, testing::ValuesIn (soundCases),
                          [] (const testing::TestParamInfo<SoundCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (PluginProcessor, Lv2InstanceStoresCanonicalIdsAndRestoresIntoAnyFormat)
{
    // The wrapper type must be set before construction; it is reset right after, so the next
    // processor is not an LV2 instance.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PluginProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (lv2.tree.usesLv2SafeIds());

    // Normalised values set on the LV2 instance: 0.5 for stage 2 segment size and 1 for stage 3
    // segment count.
    lv2.tree.parameter ("2- Seg Size")->setValueNotifyingHost (0.5f);
    lv2.tree.parameter ("3- N Segs")->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    lv2.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The saved XML holds the canonical id and has no child with the "stage2_length" id.
    EXPECT_NE (xml->getChildByAttribute ("id", "2- Seg Size"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "stage2_length"), nullptr);

    PluginProcessor other;
    // Restored into a processor of the default wrapper type.
    ASSERT_TRUE (other.setFromStateData (state.getData(), (int) state.getSize()));

    for (const auto& id : ModelTree::canonicalIds())
        EXPECT_EQ (other.tree.parameter (id)->getValue(), lv2.tree.parameter (id)->getValue()) << id;

    EXPECT_FLOAT_EQ (other.tree.parameter ("2- Seg Size")->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (other.tree.parameter ("3- N Segs")->getValue(), 1.0f);
    // A parameter that was not touched keeps its default after the round trip.
    EXPECT_FLOAT_EQ (other.tree.parameter ("1- Seg Size")->getValue(), lv2.tree.parameter ("1- Seg Size")->getDefaultValue());
}
} // namespace
