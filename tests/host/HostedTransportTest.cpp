// Play heads as hosts give them, through the built VST3 and LV2 bundles:
// the effect restarts where the timeline really jumps and is heard
// everywhere else.
#include "../support/HostTransports.h"
#include "../support/MessagePump.h"
#include "../support/TestSignals.h"
#include <HostKit.h>
#include <gtest/gtest.h>

#include <tuple>

namespace
{
constexpr double sampleRate = 48000.0;

enum class Format
{
    vst3,
    lv2
};

hostkit::Loaded load (Format format, int blockSize)
{
    if (format == Format::vst3)
        return hostkit::loadVst3 (juce::File (PALIMPSESTER_VST3_BUNDLE), sampleRate, blockSize);

    return hostkit::loadLv2 (PALIMPSESTER_LV2_URI, juce::File (PALIMPSESTER_LV2_FOLDER), sampleRate, blockSize);
}

/** Has the plug-in load the program of that name, as a host's menu does. */
void choose (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    int program = -1;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            program = i;
    ASSERT_GE (program, 0) << name;
    plugin.setCurrentProgram (program);
    EXPECT_TRUE (pumpUntil ([&] { return plugin.getCurrentProgram() == program; })) << name;
    pumpMessages (200);
}

/** A format, the defaults or a busy factory preset, and a host buffer. */
using Case = std::tuple<Format, bool, int>;

class HostedTransports : public testing::TestWithParam<Case>
{};

TEST_P (HostedTransports, RestartOnlyWhereTheTimelineJumps)
{
    const auto format = std::get<0> (GetParam());
    const auto busy = std::get<1> (GetParam());
    const auto buffer = std::get<2> (GetParam());
    // Each render in a fresh instance: a host's prepare need not empty
    // what the last run left in the plug-in's delay lines.
    const auto input = noise (2, 6 * 48000, 31);
    int latency = 0;
    const auto render = [&] (const host_transports::Transport* transport) {
        auto loaded = load (format, buffer);
        if (loaded.instance == nullptr)
        {
            ADD_FAILURE() << loaded.error;
            return input;
        }

        auto& plugin = *loaded.instance;
        if (busy)
            choose (plugin, "Quite maximal");

        plugin.prepareToPlay (sampleRate, buffer);
        auto output = transport != nullptr ? host_transports::play (plugin, *transport, input, buffer)
                                           : hostkit::render (plugin, input, sampleRate, buffer);

        // The latency reaches the host through the message thread (VST3) or
        // a port written while processing (LV2).
        pumpUntil ([&] { return plugin.getLatencySamples() > 0; }, 1000);
        latency = plugin.getLatencySamples();
        return output;
    };

    const auto table = host_transports::table();
    const auto exact = render (&table.front());
    const auto wet = render (nullptr);
    ASSERT_EQ (latency, 901);

    for (const auto& transport : table)
    {
        // A VST3 host sends its transport with every block: one that says
        // nothing is taken as stopped, and the stale row stands for hosts
        // that update the position now and then.
        if (format == Format::vst3 && std::string (transport.name) == "EveryEighthBlock")
            continue;

        SCOPED_TRACE (transport.name);
        const auto output = render (&transport);
        const auto share = host_transports::wetShare (output, wet, input, latency);
        EXPECT_GE (share, transport.wetShare) << "wet in " << share * 100 << " % of the windows";

        if (! transport.jumps)
        {
            EXPECT_TRUE (host_transports::sameIn (output, exact, 0, input.getNumSamples())) << "restarted where the timeline did not jump";
            continue;
        }

        const int jumpAt = std::string (transport.name) == "Loop" ? host_transports::loopLength : host_transports::locateAt;
        EXPECT_TRUE (host_transports::sameIn (output, exact, 0, jumpAt)) << "restarted before the jump";
        EXPECT_FALSE (host_transports::sameIn (output, exact, jumpAt, input.getNumSamples())) << "no restart at the jump";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, HostedTransports,
    testing::Combine (testing::Values (Format::vst3, Format::lv2), testing::Bool(), testing::Values (64, 512)),
    [] (const testing::TestParamInfo<Case>& c) {
        return std::string (std::get<0> (c.param) == Format::vst3 ? "VST3" : "LV2") + (std::get<1> (c.param) ? "Busy" : "Defaults")
               + std::to_string (std::get<2> (c.param));
    });
// clang-format on
} // namespace
