// The built VST3 and LV2 bundles, loaded through JUCE's own hosting classes:
// what a host sees of parameters, layouts, latency, audio and state.
#include "../support/AudioThreadProbe.h"
#include "../support/MessagePump.h"
#include "../support/FactoryTable.h"
#include <HostKit.h>
#include <QuietX11.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
// The editor tests open windows (under Xvfb in the test run).
const bool x11ErrorsQuiet = (quietX11Errors(), true);

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

enum class Format
{
    vst3,
    lv2
};

std::string formatName (const testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "VST3" : "LV2";
}

hostkit::Loaded load (Format format)
{
    if (format == Format::vst3)
        return hostkit::loadVst3 (juce::File (PALIMPSESTER_VST3_BUNDLE), sampleRate, blockSize);

    return hostkit::loadLv2 (PALIMPSESTER_LV2_URI, juce::File (PALIMPSESTER_LV2_FOLDER), sampleRate, blockSize);
}

/** The parameters in host order, with their plain ranges and defaults, as
    the renderer lists them from the plug-in's own table. */
const std::vector<parameter_listing::Row>& parameterTable()
{
    static const auto rows = parameter_listing::read (juce::File (PALIMPSESTER_PARAMETER_LISTING));
    return rows;
}

/** A plain value distinct from the parameter's default: the other choice,
    or a point three tenths into the range (a whole number where the
    parameter takes only those). */
float probeValue (const parameter_listing::Row& row)
{
    if (row.values == "choice")
        return row.defaultValue > row.minimum ? row.minimum : row.minimum + 1;

    const auto probe = row.minimum + 0.3f * (row.maximum - row.minimum);
    return row.values == "whole" ? std::round (probe) : probe;
}

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        auto loaded = load (GetParam());
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        plugin = std::move (loaded.instance);

        // As hosts do before anything else; the tests render without
        // preparing again (see hostkit::render).
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    /** The plug-in's own parameters in the order the host lists them,
        without the bypass switch and the program switch (VST3) that the
        wrappers add. */
    std::vector<juce::AudioProcessorParameter*> ownParameters() const
    {
        std::vector<juce::AudioProcessorParameter*> own;

        for (auto* parameter : plugin->getParameters())
            if (parameter != plugin->getBypassParameter() && parameter->getName (100) != "Program")
                own.push_back (parameter);

        return own;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedPlugin, SeesEveryParameterInOrderWithNamesAndDefaults)
{
    const auto own = ownParameters();
    juce::StringArray names;
    for (auto* parameter : own)
        names.add (parameter->getName (100));

    juce::StringArray expected;
    for (const auto& row : parameterTable())
        expected.add (row.name);

    ASSERT_EQ (names.joinIntoString (", "), expected.joinIntoString (", "));
    EXPECT_NE (plugin->getBypassParameter(), nullptr);

    for (size_t i = 0; i < own.size(); ++i)
    {
        const auto& row = parameterTable()[i];
        EXPECT_NEAR (own[i]->getDefaultValue(), row.normalised (row.defaultValue), 1.0e-4) << row.name;
        EXPECT_NEAR (own[i]->getValue(), row.normalised (row.defaultValue), 1.0e-4) << row.name;
    }
}

TEST_P (HostedPlugin, EachParameterSetByTheHostReachesItsOwnParameter)
{
    const auto parameters = ownParameters();
    ASSERT_EQ (parameters.size(), parameterTable().size());

    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (parameterTable()[i].normalised (probeValue (parameterTable()[i])));

    // LV2 delivers parameter changes with the next processed block.
    hostkit::render (*plugin, hostkit::makeSine (2, blockSize, sampleRate, 440.0, 0.1f), sampleRate, blockSize, false);

    const auto document = hostkit::findStateDocument (hostkit::saveState (*plugin));
    ASSERT_NE (document, nullptr);

    for (const auto& row : parameterTable())
    {
        const auto* param = document->getChildByAttribute ("id", row.id);
        ASSERT_NE (param, nullptr) << row.id;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), probeValue (row), 0.011) << row.id;
    }
}

TEST_P (HostedPlugin, AudioPassesAtTheReportedLatency)
{
    // With every stage's mix at 0 the effect is transparent apart from its delay.
    for (auto* parameter : ownParameters())
        if (parameter->getName (100).endsWith ("Seg Mix"))
            parameter->setValueNotifyingHost (0.0f);

    const int impulseAt = 3000;
    const auto input = hostkit::makeImpulse (2, 24 * blockSize, impulseAt);
    const auto output = hostkit::render (*plugin, input, sampleRate, blockSize, false);
    const auto latency = plugin->getLatencySamples();
    // One internal block of 64, then three stages of one internal block,
    // the longest group and 6 samples each, whatever the host's buffer.
    EXPECT_EQ (latency, 64 + 3 * (64 + (int) (91 * 48.0e-6f * (float) sampleRate) + 6));

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (hostkit::firstSampleAbove (output, c, 0.5f), impulseAt + latency) << "channel " << c;
        EXPECT_NEAR (output.getSample (c, impulseAt + latency), 1.0f, 1.0e-3);
    }
}

TEST_P (HostedPlugin, StateSavedInOneInstanceRestoresAnother)
{
    const auto parameters = ownParameters();
    ASSERT_EQ (parameters.size(), parameterTable().size());
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (parameterTable()[i].normalised (probeValue (parameterTable()[i])));

    const auto input = hostkit::makeSine (2, 12 * blockSize, sampleRate, 997.0, 0.4f);
    const auto firstOutput = hostkit::render (*plugin, input, sampleRate, blockSize, false);
    const auto state = hostkit::saveState (*plugin);

    auto second = load (GetParam());
    ASSERT_NE (second.instance, nullptr) << second.error;
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    const auto secondOutput = hostkit::render (*second.instance, input, sampleRate, blockSize);

    const auto restored = hostkit::findStateDocument (hostkit::saveState (*second.instance));
    ASSERT_NE (restored, nullptr);
    for (const auto& row : parameterTable())
        EXPECT_NEAR (restored->getChildByAttribute ("id", row.id)->getDoubleAttribute ("value"), probeValue (row), 0.011) << row.id;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (secondOutput.getSample (c, i), firstOutput.getSample (c, i)) << "channel " << c << " sample " << i;

    EXPECT_GT (firstOutput.getMagnitude (0, 0, input.getNumSamples()), 0.1f);
}

/** The factory presets as the table the plug-in is built from gives them. */
std::vector<factory_table::Row> factoryTable()
{
    return factory_table::read (juce::File (PALIMPSESTER_FACTORY_TABLE), parameterTable());
}

/** The values the plug-in's state document holds, in table order. */
std::vector<float> documentValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    if (const auto document = hostkit::findStateDocument (hostkit::saveState (plugin)))
        for (const auto& row : parameterTable())
            if (const auto* param = document->getChildByAttribute ("id", row.id))
                values.push_back ((float) param->getDoubleAttribute ("value"));
    return values;
}

/** The host's own preset list holds "Default" and every factory preset by
    name (the VST3's also the program that stands for a user or edited
    preset); choosing one there gives exactly the preset's values, and
    "Default" the defaults, also when it is the one loaded and has been
    edited since. */
TEST_P (HostedPlugin, ListsEveryFactoryPresetAndLoadsItsValues)
{
    const auto table = factoryTable();
    ASSERT_EQ (table.size(), 35u);
    ASSERT_EQ (plugin->getNumPrograms(), GetParam() == Format::vst3 ? 37 : 36);

    std::map<juce::String, int> programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs[plugin->getProgramName (i)] = i;

    const auto choose = [&] (const juce::String& name, const std::vector<float>& expected) {
        ASSERT_EQ (programs.count (name), 1u) << name;
        plugin->setCurrentProgram (programs[name]);

        // The plug-in loads it on its message thread.
        std::vector<float> values;
        const auto arrived = pumpUntil ([&] {
            values = documentValues (*plugin);
            if (values.size() != expected.size())
                return false;
            for (size_t i = 0; i < values.size(); ++i)
                if (std::abs (values[i] - expected[i]) > 1.0e-3f)
                    return false;
            return true;
        });
        EXPECT_TRUE (arrived) << name;
    };

    for (const auto& row : table)
        choose (row.name, row.values);

    std::vector<float> defaults;
    for (const auto& row : parameterTable())
        defaults.push_back (row.defaultValue);
    choose ("Default", defaults);

    // An edit, then the same choice again: a revert. The LV2 host hands
    // parameter changes over in the next block.
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto edit = [&] {
        auto* mix = ownParameters().front();
        mix->setValueNotifyingHost (mix->getValue() > 0.5f ? 0.1f : 0.9f);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        EXPECT_TRUE (pumpUntil ([&] { return documentValues (*plugin) != defaults; }));
    };
    edit();
    choose ("Default", defaults);
    choose (table.back().name, table.back().values);
    edit();
    choose (table.back().name, table.back().values);
}

/** Through the real wrappers: the host automates every parameter inside
    the process calls of an audio thread while the message thread writes the
    same parameters as a user would (the VST3 host hands those to the
    plug-in's controller on the message thread). Whatever the plug-in does
    on the audio thread for the whole run neither allocates nor sleeps. */
TEST_P (HostedPlugin, AutomationUnderConcurrentEditsNeitherAllocatesNorSleeps)
{
    if (! audio_thread_probe::available())
        GTEST_SKIP() << "the sanitizers count allocations themselves";

    const auto parameters = ownParameters();
    ASSERT_EQ (parameters.size(), parameterTable().size());
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::atomic<bool> done { false };
    std::atomic<int> allocations { 0 }, sleeps { 0 }, blocks { 0 };

    std::thread audio ([&] {
        // A first block outside the count: the host's buffers settle, and
        // the framework's thread-local variables get their memory for this
        // thread, once, as on a host's long-lived audio thread.
        juce::Random random (3);
        buffer.clear();
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());
        plugin->processBlock (buffer, midi);

        audio_thread_probe::arm();

        for (int block = 0; block < 400; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            for (auto* parameter : parameters)
                parameter->setValue (random.nextFloat());

            plugin->processBlock (buffer, midi);
            ++blocks;
        }

        audio_thread_probe::disarm();
        allocations = audio_thread_probe::allocations();
        sleeps = audio_thread_probe::sleeps();
        done = true;
    });

    juce::Random random (4);
    while (! done)
    {
        parameters[(size_t) random.nextInt ((int) parameters.size())]->setValue (random.nextFloat());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    audio.join();
    plugin->releaseResources();

    // JUCE 7.0.5's VST3 wrapper copies a channel map (a std::vector) in
    // every process call, before it calls the plug-in: one allocation per
    // block that is the framework's own. Anything the plug-in allocated
    // would come on top.
    const int frameworkAllocationsPerBlock = GetParam() == Format::vst3 ? 1 : 0;

    EXPECT_EQ (blocks.load(), 400);
    EXPECT_EQ (allocations.load(), frameworkAllocationsPerBlock * blocks.load());
    EXPECT_EQ (sleeps.load(), 0);
}

TEST_P (HostedPlugin, ShowsItsOwnEditorAtItsFixedSize)
{
    ASSERT_TRUE (plugin->hasEditor());

    for (int opening = 0; opening < 3; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (200);

        // The plug-in's own window, not a generic parameter list.
        EXPECT_EQ (editor->getWidth(), 550);
        EXPECT_EQ (editor->getHeight(), 550);
        editor->removeFromDesktop();
        editor.reset();
        pumpMessages (50);
    }

    // The plug-in still processes after its editor has gone.
    juce::AudioBuffer<float> input (2, blockSize);
    input.clear();
    const auto output = hostkit::render (*plugin, input, sampleRate, blockSize);
    EXPECT_EQ (output.getNumSamples(), blockSize);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input, output;
    bool accepted;
};

class Vst3Layouts : public testing::TestWithParam<LayoutCase>
{};

TEST_P (Vst3Layouts, AcceptsOnlyMatchingMonoOrStereo)
{
    auto loaded = load (Format::vst3);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);
    EXPECT_EQ (loaded.instance->setBusesLayout (layout), GetParam().accepted) << GetParam().name;
}

using Set = juce::AudioChannelSet;
// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, Vst3Layouts, testing::Values (
    LayoutCase { "MonoToMono", Set::mono(), Set::mono(), true },
    LayoutCase { "StereoToStereo", Set::stereo(), Set::stereo(), true },
    LayoutCase { "MonoToStereo", Set::mono(), Set::stereo(), false },
    LayoutCase { "StereoToMono", Set::stereo(), Set::mono(), false }),
    [] (const testing::TestParamInfo<LayoutCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (Lv2Layout, BundleDeclaresStereoInAndOut)
{
    auto loaded = load (Format::lv2);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    EXPECT_EQ (loaded.instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (loaded.instance->getMainBusNumOutputChannels(), 2);
}

TEST (Vst3Mono, MonoAudioPassesThrough)
{
    auto loaded = load (Format::vst3);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (plugin.setBusesLayout (mono));

    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100).endsWith ("Seg Mix"))
            parameter->setValueNotifyingHost (0.0f);

    const auto input = hostkit::makeImpulse (1, 24 * blockSize, 1000);
    const auto output = hostkit::render (plugin, input, sampleRate, blockSize);
    EXPECT_EQ (hostkit::firstSampleAbove (output, 0, 0.5f), 1000 + plugin.getLatencySamples());
}
} // namespace
