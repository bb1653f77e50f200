// The plug-in's own LV2 entry, loaded with lilv as a plain LV2 host loads
// it: its ports as the bundle describes them, instantiation whatever the
// host offers, output equal to the VST3's, the state extension (also with a
// session saved by version 1.1.3's LV2 build), the manifest's presets, and
// the bypass and latency ports.
#include "../support/FactoryTable.h"
#include "../support/LilvUrids.h"
#include <HostKit.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>

#include <regex>

namespace
{
// Used both for instantiation and as the VST3 rate in throughVst3, so the two builds are compared
// at the same rate.
constexpr double sampleRate = 48000.0;
// Capacity in bytes of each atom port buffer: 16384 bytes, held below as 2048 uint64_t words so
// the buffers keep the 64-bit alignment LV2 atoms need.
constexpr uint32_t atomCapacity = 1 << 14;
const std::string uri (PALIMPSESTER_LV2_URI);

// The parameter listing is read once, on first use, and kept for the whole run; its row order is
// the order every values vector in this file follows.
const std::vector<parameter_listing::Row>& listing()
{
    static const auto rows = parameter_listing::read (juce::File (PALIMPSESTER_PARAMETER_LISTING));
    return rows;
}

/** A plain value distinct from the default: the other choice, or a point
    three tenths into the range (whole where only whole values go). */
float probeValue (const parameter_listing::Row& row)
{
    // Takes the minimum unless the default already sits there, then the next choice: with minimum
    // 0 and default 0 it gives 1, with default 2 it gives 0.
    if (row.values == "choice")
        return row.defaultValue > row.minimum ? row.minimum : row.minimum + 1;

    // With minimum 0 and maximum 10 the probe is 3.0; with minimum 1 and maximum 8 it is 3.1,
    // rounded to 3 for a whole-valued row.
    const auto probe = row.minimum + 0.3f * (row.maximum - row.minimum);
    return row.values == "whole" ? std::round (probe) : probe;
}

/** The world with the own entry's bundle loaded, shared by the tests. */
struct World
{
    // Leaves plugin null when the bundle lacks the URI, which the tests check before using it.
    World()
    {
        world = lilv_world_new();
        // The trailing slash marks the bundle as a directory, as lilv expects of a bundle URI.
        bundle = lilv_new_file_uri (world, nullptr, PALIMPSESTER_OWN_LV2_BUNDLE "/");
        lilv_world_load_bundle (world, bundle);
        auto* pluginUri = lilv_new_uri (world, uri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
        // Only the lookup node is freed; the plugin handle belongs to the world and lives as long
        // as it.
        lilv_node_free (pluginUri);
    }

    // The plugin is not freed on its own, since freeing the world releases it.
    ~World()
    {
        lilv_node_free (bundle);
        lilv_world_free (world);
    }

    uint32_t portIndex (const char* symbol) const
    {
        auto* node = lilv_new_string (world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        // UINT32_MAX stands for an unknown symbol; connectControl and the port-description test
        // assert against it.
        return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
    }

    LilvWorld* world = nullptr;
    LilvNode* bundle = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvUrids urids;
};

// A function-local static, so the bundle loads once, on first use by any test, and is shared by
// all later ones.
World& world()
{
    static World shared;
    return shared;
}

/** The features a host offers: the URID map always; options and a bounded
    block length as some hosts do. */
struct Features
{
    enum class Options
    {
        none,
        fourBytes,
        eightBytes // Audacity's atom:Int of 8 bytes
    };

    // Lists the map first and the null terminator last, with options and bounded block length
    // between them only when asked for.
    explicit Features (Options options, bool bounded)
    {
        auto& u = world().urids;
        list.push_back (&mapFeature);
        // Eight bytes only for the eightBytes case; otherwise four, which is also the size given
        // when no options are offered at all.
        const auto size = options == Options::eightBytes ? (uint32_t) sizeof (int64_t) : (uint32_t) sizeof (int32_t);
        // Both the maximum and minimum block length point at the one blockLength field; the
        // all-zero entry ends the options array as LV2 requires.
        optionList = {
            { LV2_OPTIONS_INSTANCE, 0, u (LV2_BUF_SIZE__maxBlockLength), size, u (LV2_ATOM__Int), &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, u (LV2_BUF_SIZE__minBlockLength), size, u (LV2_ATOM__Int), &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        if (options != Options::none)
            list.push_back (&optionsFeature);
        if (bounded)
            list.push_back (&boundedFeature);
        // LV2 feature arrays end with a null pointer.
        list.push_back (nullptr);
    }

    // The returned array points into this object and stays valid only while it lives.
    const LV2_Feature* const* get() const { return list.data(); }

    // Offered as both the maximum and the minimum block length, so a host with these options
    // promises blocks of 4096 frames.
    int64_t blockLength = 4096;
    std::vector<LV2_Options_Option> optionList;
    LV2_Feature mapFeature { LV2_URID__map, &world().urids.mapFeature };
    // Its data stays null here; Instance points it at optionList when it instantiates.
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> list;

    // A copy would keep pointers into the original's members, so copying is refused.
    Features (const Features&) = delete;
};

/** One running instance with every port connected: the parameters at
    their defaults, enabled, no transport. */
class Instance
{
public:
    explicit Instance (const Features& features = Features (Features::Options::none, false), double rate = sampleRate)
    {
        auto& w = world();
        // Without a loaded plugin the instance stays null, which each test asserts on.
        if (w.plugin == nullptr)
            return;

        optionsHolder = &features;
        // Fills in the options pointer only now, just before the features are handed to the
        // plug-in.
        const_cast<Features&> (features).optionsFeature.data = const_cast<LV2_Options_Option*> (features.optionList.data());
        instance = lilv_plugin_instantiate (w.plugin, rate, features.get());
        if (instance == nullptr)
            return;

        const auto ports = lilv_plugin_get_num_ports (w.plugin);
        // One float per port index, so a port's value lives at controls[index]; the vector must
        // not grow after the ports are connected to it.
        controls.assign (ports, 0.0f);
        for (const auto& row : listing())
            controls[w.portIndex (row.lv2Symbol.toRawUTF8())] = row.defaultValue;
        // An enabled value of 1 means processing; 0 asks the plug-in to bypass.
        controls[w.portIndex ("enabled")] = 1.0f;

        // The audio ports start unconnected; process points them at the buffer anew for each
        // block.
        for (uint32_t c = 0; c < 2; ++c)
        {
            lilv_instance_connect_port (instance, w.portIndex (("audio_in_" + std::to_string (c + 1)).c_str()), nullptr);
            lilv_instance_connect_port (instance, w.portIndex (("audio_out_" + std::to_string (c + 1)).c_str()), nullptr);
        }
        for (const auto& row : listing())
            connectControl (row.lv2Symbol.toRawUTF8());
        connectControl ("enabled");
        connectControl ("freeWheeling");
        // The latency output port is connected into controls as well, so reading
        // control("latency") gives what the last run wrote.
        connectControl ("latency");

        atoms.resize (atomCapacity / sizeof (uint64_t));
        notifications.resize (atomCapacity / sizeof (uint64_t));
        lilv_instance_connect_port (instance, w.portIndex ("control"), atoms.data());
        lilv_instance_connect_port (instance, w.portIndex ("notify"), notifications.data());
        lv2_atom_forge_init (&forge, &w.urids.mapFeature);
        // An empty sequence is written before activation, so the first run already finds a valid
        // control sequence.
        clearEvents();
        lilv_instance_activate (instance);
    }

    // Deactivates before freeing, and does neither when instantiation failed.
    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // The reference is the value the plug-in reads on its next run.
    float& control (const char* symbol) { return controls[world().portIndex (symbol)]; }

    /** A time:Position at the start of the next block. */
    void position (int64_t frame, float speed)
    {
        // Appends to the sequence clearEvents opened, so the position goes out with the next
        // process block and is then cleared.
        auto& u = world().urids;
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame frameOfObject;
        lv2_atom_forge_object (&forge, &frameOfObject, 0, u (LV2_TIME__Position));
        // The object carries the frame as an atom:Long and the speed as an atom:Float.
        lv2_atom_forge_key (&forge, u (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, frame);
        lv2_atom_forge_key (&forge, u (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, speed);
        lv2_atom_forge_pop (&forge, &frameOfObject);
    }

    /** Processes `buffer` in place, in blocks of the sizes given in turn. */
    void process (juce::AudioBuffer<float>& buffer, const std::vector<int>& blockSizes)
    {
        auto& w = world();
        int done = 0;
        // Block sizes repeat in turn; with { 512, 100, 1, 4096, 333 } the blocks start at 0, 512,
        // 612, 613 and 4709, and the last one is cut to what remains.
        for (size_t b = 0; done < buffer.getNumSamples(); ++b)
        {
            const auto n = std::min (blockSizes[b % blockSizes.size()], buffer.getNumSamples() - done);
            for (uint32_t c = 0; c < 2; ++c)
            {
                // Input and output are both connected to the same samples at offset done, so the
                // plug-in processes the buffer in place.
                auto* samples = buffer.getWritePointer ((int) c, done);
                lilv_instance_connect_port (instance, w.portIndex (("audio_in_" + std::to_string (c + 1)).c_str()), samples);
                lilv_instance_connect_port (instance, w.portIndex (("audio_out_" + std::to_string (c + 1)).c_str()), samples);
            }
            auto* notify = reinterpret_cast<LV2_Atom*> (notifications.data());
            // Before each run the notify buffer is reset to an empty chunk whose size tells the
            // plug-in how much room it has for its output sequence.
            notify->type = w.urids (LV2_ATOM__Chunk);
            notify->size = atomCapacity - sizeof (LV2_Atom);
            lilv_instance_run (instance, (uint32_t) n);
            // Resets the control sequence after each block, so a queued position event is sent
            // once only.
            clearEvents();
            done += n;
        }
    }

    /** Runs a block of silence. */
    void runSilence (int samples = 512)
    {
        // The output is discarded; the block only lets the plug-in take up port values and
        // restored state.
        juce::AudioBuffer<float> silence (2, samples);
        silence.clear();
        process (silence, { samples });
    }

    // Null when the plugin is missing or instantiation failed.
    LilvInstance* instance = nullptr;

private:
    void connectControl (const char* symbol)
    {
        const auto index = world().portIndex (symbol);
        // On failure the assertion returns from this helper only, leaving that port unconnected.
        ASSERT_NE (index, UINT32_MAX) << symbol;
        lilv_instance_connect_port (instance, index, &controls[index]);
    }

    void clearEvents()
    {
        // Rewinds the forge to the start of the control buffer and opens a sequence with frame
        // timestamps (unit 0); the open frame lets later events extend it.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atoms.data()), atomCapacity);
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    }

    const Features* optionsHolder = nullptr;
    std::vector<float> controls;
    // atoms holds the control sequence sent in; notifications receives the plug-in's output
    // sequence.
    std::vector<uint64_t> atoms, notifications;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequence {};
};

/** The state document an instance saves: its values in listing order,
    and its record of the loaded preset. */
struct SavedState
{
    // Holds only the parameters found in the document, so a missing id shortens it and
    // expectValues fails on the size.
    std::vector<float> values;
    juce::String loadedPreset;
    bool modified = false;
};

SavedState read (const LilvState* state)
{
    auto& w = world();
    // Serialises the state to Turtle, with map and unmap so URIDs become URIs; a null result is
    // read as empty text.
    auto* text = lilv_state_to_string (w.world, &w.urids.mapFeature, &w.urids.unmapFeature, state, "urn:test:state", nullptr);
    const juce::String turtle (text != nullptr ? text : "");
    lilv_free (text);

    SavedState saved;
    const auto document = hostkit::findStateDocument (juce::MemoryBlock (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8()));
    // With no state document found, the values stay empty and the preset record blank.
    if (document == nullptr)
        return saved;

    for (const auto& row : listing())
        if (const auto* parameter = document->getChildByAttribute ("id", row.id))
            saved.values.push_back ((float) parameter->getDoubleAttribute ("value"));
    saved.loadedPreset = document->getStringAttribute ("LoadedPreset");
    saved.modified = document->getBoolAttribute ("LoadedPresetModified");
    return saved;
}

// Null directories and zero flags: the state is taken from the instance alone, with no files.
SavedState saveState (Instance& instance, const Features& features)
{
    auto& w = world();
    auto* state = lilv_state_new_from_instance (w.plugin, instance.instance, &w.urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, features.get());
    auto saved = read (state);
    lilv_state_free (state);
    return saved;
}

void expectValues (const std::vector<float>& got, const std::vector<float>& expected, const std::string& when)
{
    // The sizes must match before any value is compared; each value is then checked to within
    // 0.001 and named by its listing id.
    ASSERT_EQ (got.size(), expected.size()) << when;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i], expected[i], 1.0e-3f) << when << ": " << listing()[i].id;
}

juce::AudioBuffer<float> noise (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    // A fixed seed gives the same noise for the LV2 and the VST3 renders; each sample is 0.5 × (2u
    // − 1), inside [−0.5, 0.5).
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

/** The same input through the VST3, with the same plain values. */
juce::AudioBuffer<float> throughVst3 (const juce::AudioBuffer<float>& input, const std::vector<float>& plainValues, bool bypassed)
{
    constexpr int block = 512;
    auto loaded = hostkit::loadVst3 (juce::File (PALIMPSESTER_VST3_BUNDLE), sampleRate, block);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    auto output = input;
    if (loaded.instance == nullptr)
        return output;

    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, block);
    // Leaves out the bypass and the parameter named Program; the rest are paired by position with
    // the listing rows, so their order must match.
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->getName (100) != "Program")
            own.push_back (parameter);

    for (size_t i = 0; i < own.size() && i < plainValues.size(); ++i)
        own[i]->setValue (listing()[i].normalised (plainValues[i]));
    if (bypassed)
        plugin.getBypassParameter()->setValue (1.0f);

    juce::MidiBuffer midi;
    for (int done = 0; done < output.getNumSamples(); done += block)
    {
        const auto n = std::min (block, output.getNumSamples() - done);
        // The view aliases output's channels at offset done, so each 512-sample block is processed
        // in place and the last one may be shorter.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, done, n);
        plugin.processBlock (view, midi);
    }
    return output;
}

void expectIdentical (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& expected)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < got.getNumSamples(); ++i)
            ASSERT_EQ (got.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (OwnLv2Entry, DescribesEachParameterAsAControlPort)
{
    auto& w = world();
    ASSERT_NE (w.plugin, nullptr) << "the bundle lists the plug-in";

    auto* integer = lilv_new_uri (w.world, LV2_CORE__integer);
    auto* enumeration = lilv_new_uri (w.world, LV2_CORE__enumeration);
    auto* control = lilv_new_uri (w.world, LV2_CORE__ControlPort);
    auto* input = lilv_new_uri (w.world, LV2_CORE__InputPort);

    for (const auto& row : listing())
    {
        const auto index = w.portIndex (row.lv2Symbol.toRawUTF8());
        ASSERT_NE (index, UINT32_MAX) << row.lv2Symbol;
        const auto* port = lilv_plugin_get_port_by_index (w.plugin, index);
        // Every listed parameter must exist as a port that is both a control port and an input.
        EXPECT_TRUE (lilv_port_is_a (w.plugin, port, control) && lilv_port_is_a (w.plugin, port, input)) << row.lv2Symbol;

        auto* name = lilv_port_get_name (w.plugin, port);
        EXPECT_EQ (juce::String (lilv_node_as_string (name)), row.name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        // The three nodes are newly allocated and freed after the comparisons.
        lilv_port_get_range (w.plugin, port, &defaultValue, &minimum, &maximum);
        EXPECT_NEAR (lilv_node_as_float (defaultValue), row.defaultValue, 1.0e-3f) << row.lv2Symbol;
        EXPECT_NEAR (lilv_node_as_float (minimum), row.minimum, 1.0e-3f) << row.lv2Symbol;
        EXPECT_NEAR (lilv_node_as_float (maximum), row.maximum, 1.0e-3f) << row.lv2Symbol;
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        // Whole and choice rows are marked integer; only choice rows are also an enumeration, with
        // one scale point per choice.
        EXPECT_EQ (lilv_port_has_property (w.plugin, port, integer), row.values != "continuous") << row.lv2Symbol;
        EXPECT_EQ (lilv_port_has_property (w.plugin, port, enumeration), row.values == "choice") << row.lv2Symbol;
        if (row.values == "choice")
        {
            auto* points = lilv_port_get_scale_points (w.plugin, port);
            EXPECT_EQ ((int) lilv_scale_points_size (points), row.choices.size());
            lilv_scale_points_free (points);
        }
    }

    // The host's bypass and the reported latency, each designated.
    auto* enabledDesignation = lilv_new_uri (w.world, LV2_CORE_PREFIX "enabled");
    auto* latencyDesignation = lilv_new_uri (w.world, LV2_CORE__latency);
    // The enabled port must be an input; the latency port is looked up with no class, so any port
    // so designated counts.
    EXPECT_NE (lilv_plugin_get_port_by_designation (w.plugin, input, enabledDesignation), nullptr);
    EXPECT_NE (lilv_plugin_get_port_by_designation (w.plugin, nullptr, latencyDesignation), nullptr);
    // Besides the parameters there are nine ports: the four audio ports, control, notify, latency,
    // freeWheeling and enabled.
    EXPECT_EQ (lilv_plugin_get_num_ports (w.plugin), (uint32_t) listing().size() + 9);

    // The first nine ports as version 1.1.3 laid them out: hosts restore a
    // session's control values by port index.
    for (const auto& [symbol, index] : { std::pair { "audio_in_1", 0u }, std::pair { "audio_out_2", 3u }, std::pair { "latency", 6u },
                                         std::pair { "freeWheeling", 7u }, std::pair { "enabled", 8u } })
        EXPECT_EQ (w.portIndex (symbol), index) << symbol;

    for (auto* node : std::initializer_list<LilvNode*> { integer, enumeration, control, input, enabledDesignation, latencyDesignation })
        lilv_node_free (node);
}

/** Hosts offer different features: only the URID map, options with a
    4- or 8-byte block length, with or without a bounded block length. */
TEST (OwnLv2Entry, InstantiatesWhateverOptionsTheHostOffers)
{
    using Options = Features::Options;
    // Four combinations: no options, 8-byte options without and with the bounded feature, and
    // 4-byte options with it.
    for (const auto& [options, bounded] : { std::pair { Options::none, false }, std::pair { Options::eightBytes, false },
                                            std::pair { Options::fourBytes, true }, std::pair { Options::eightBytes, true } })
    {
        const Features features (options, bounded);
        Instance instance (features);
        ASSERT_NE (instance.instance, nullptr) << (int) options << " " << bounded;
        instance.runSilence (1);
        // 5000 frames exceeds the 4096 that the options offer as maximum block length.
        instance.runSilence (5000); // longer than any option said
    }
}

/** Sample rates from 8 to 768 kHz: the entry instantiates, reports a
    latency and processes noise into finite, non-silent output. */
TEST (OwnLv2Entry, RunsAtEveryRateFrom8To768kHz)
{
    const Features features (Features::Options::none, false);

    for (const auto rate : { 8000.0, 22050.0, 192000.0, 768000.0 })
    {
        Instance instance (features, rate);
        ASSERT_NE (instance.instance, nullptr) << rate;

        // Half a second of noise, one block long: 4000 samples at 8 kHz, 384000 at 768 kHz.
        auto audio = noise ((int) rate / 2);
        instance.process (audio, { audio.getNumSamples() });

        EXPECT_GT (instance.control ("latency"), 0.0f) << rate;
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                finite = finite && std::isfinite (audio.getSample (c, i));
        EXPECT_TRUE (finite) << rate;
        // Measured over the second half, from samples 2000 to 3999 at 8 kHz.
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples() / 2, audio.getNumSamples() / 2), 0.01f) << rate;
    }
}

/** With every control port set away from its default, the output is the
    VST3's with the same values, bit for bit, in blocks of any size; so is it
    bypassed; the latency port reports the processor's latency. */
TEST (OwnLv2Entry, SoundsAsTheVst3WithEveryPortSetAndBypassed)
{
    // The same probe values serve the LV2 ports and the VST3 parameters, so the two renders match
    // only if both map plain values alike.
    std::vector<float> values;
    for (const auto& row : listing())
        values.push_back (probeValue (row));

    for (const bool bypassed : { false, true })
    {
        Instance instance;
        ASSERT_NE (instance.instance, nullptr);
        for (size_t i = 0; i < listing().size(); ++i)
            instance.control (listing()[i].lv2Symbol.toRawUTF8()) = values[i];
        instance.control ("enabled") = bypassed ? 0.0f : 1.0f;

        const auto input = noise (48000);
        auto lv2 = input;
        // Irregular blocks, including a single frame and one of 4096, against the VST3's fixed
        // blocks of 512, so equality shows block size does not change the output.
        instance.process (lv2, { 512, 100, 1, 4096, 333 });
        expectIdentical (lv2, throughVst3 (input, values, bypassed));
        // Holds also when bypassed, since then the noise itself passes through.
        EXPECT_GT (lv2.getMagnitude (0, 0, lv2.getNumSamples()), 0.01f);

        // A separate VST3 instance only for its latency; the one in throughVst3 has gone out of
        // scope.
        auto vst3 = hostkit::loadVst3 (juce::File (PALIMPSESTER_VST3_BUNDLE), sampleRate, 512);
        ASSERT_NE (vst3.instance, nullptr);
        vst3.instance->prepareToPlay (sampleRate, 512);
        // The hosted VST3 learns its latency through a message.
        for (int i = 0; i < 100 && vst3.instance->getLatencySamples() == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        // The latency port holds the value written during the last block, compared with the VST3's
        // reported latency.
        EXPECT_EQ (instance.control ("latency"), (float) vst3.instance->getLatencySamples());
        EXPECT_GT (instance.control ("latency"), 0.0f);
    }
}

/** The state extension saves the state document and restores it into a
    fresh instance whose ports stand at their defaults, as an old session's
    do: the restored values win, also over the first run. */
TEST (OwnLv2Entry, StateRoundTripKeepsTheValuesOverDefaultPorts)
{
    const Features features (Features::Options::none, false);
    std::vector<float> values;
    for (const auto& row : listing())
        values.push_back (probeValue (row));

    Instance first (features);
    for (size_t i = 0; i < listing().size(); ++i)
        first.control (listing()[i].lv2Symbol.toRawUTF8()) = values[i];
    // A block is run so the instance has taken the port values before its state is saved.
    first.runSilence();
    expectValues (saveState (first, features).values, values, "saved");

    auto& w = world();
    auto* state = lilv_state_new_from_instance (w.plugin, first.instance, &w.urids.mapFeature, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, 0, features.get());
    Instance second (features);
    // The fresh instance runs a block with its ports at the defaults before the restore, as a
    // reopened session does.
    second.runSilence();
    lilv_state_restore (state, second.instance, nullptr, nullptr, 0, features.get());
    lilv_state_free (state);
    second.runSilence();
    second.runSilence();
    // The ports of second still hold the defaults, yet the saved values must be the restored ones.
    expectValues (saveState (second, features).values, values, "restored over default ports");

    // A port the host moves afterwards is applied, also before the first
    // block after the restore.
    Instance third (features);
    auto* again = lilv_state_new_from_instance (w.plugin, first.instance, &w.urids.mapFeature, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, 0, features.get());
    lilv_state_restore (again, third.instance, nullptr, nullptr, 0, features.get());
    lilv_state_free (again);
    // Tone is moved after the restore and before any block runs.
    third.control ("Tone") = 10.0f;
    third.runSilence();
    // The position of Tone in the listing, which is also its position in the saved values.
    const auto toneIndex =
        (size_t) (std::find_if (listing().begin(), listing().end(), [] (const auto& row) { return row.id == "Tone"; }) - listing().begin());
    EXPECT_NEAR (saveState (third, features).values[toneIndex], 10.0f, 1.0e-3f);

    // The same for second, which has already run blocks since its restore.
    second.control ("Tone") = 10.0f;
    second.runSilence();
    const auto tone =
        std::find_if (listing().begin(), listing().end(), [] (const auto& row) { return row.id == "Tone"; }) - listing().begin();
    EXPECT_NEAR (saveState (second, features).values[(size_t) tone], 10.0f, 1.0e-3f);
}

/** A session saved with version 1.1.3's LV2 build restores with its values
    and its record of the loaded preset. */
TEST (OwnLv2Entry, RestoresSessionsOfVersion113)
{
    auto& w = world();
    const Features features (Features::Options::none, false);
    // Reads the saved session file into a state with no subject given.
    auto* state = lilv_state_new_from_file (w.world, &w.urids.mapFeature, nullptr, PALIMPSESTER_LV2_113_STATE);
    ASSERT_NE (state, nullptr);

    Instance instance (features);
    instance.runSilence();
    lilv_state_restore (state, instance.instance, nullptr, nullptr, 0, features.get());
    lilv_state_free (state);
    instance.runSilence();

    const auto table = factory_table::read (juce::File (PALIMPSESTER_FACTORY_TABLE), listing());
    const auto funboi = std::find_if (table.begin(), table.end(), [] (const auto& row) { return row.name == "Funboi"; });
    ASSERT_NE (funboi, table.end());
    // The session's values are Funboi's factory row with Tone at 12, matching the expectation
    // below that the preset record is marked modified.
    auto expected = funboi->values;
    for (size_t i = 0; i < listing().size(); ++i)
        if (listing()[i].id == "Tone")
            expected[i] = 12.0f;

    const auto saved = saveState (instance, features);
    expectValues (saved.values, expected, "the 1.1.3 session");
    EXPECT_TRUE (saved.loadedPreset.contains ("Funboi")) << saved.loadedPreset;
    EXPECT_TRUE (saved.modified);
}

/** The manifest's 36 presets carry the factory values as port values and
    the state the plug-in's own menu loads, which names the preset. */
TEST (OwnLv2Entry, ManifestPresetsLoadWhatTheMenuLoads)
{
    auto& w = world();
    const Features features (Features::Options::none, false);
    const auto table = factory_table::read (juce::File (PALIMPSESTER_FACTORY_TABLE), listing());

    auto* presetClass = lilv_new_uri (w.world, LV2_PRESETS__Preset);
    auto* label = lilv_new_uri (w.world, LILV_NS_RDFS "label");
    auto* presets = lilv_plugin_get_related (w.plugin, presetClass);
    // One more than the factory table: the Default preset.
    EXPECT_EQ (lilv_nodes_size (presets), table.size() + 1);

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // Loads the preset's own resource so its label and port values are in the world.
        lilv_world_load_resource (w.world, preset);
        auto* labels = lilv_world_find_nodes (w.world, preset, label, nullptr);
        ASSERT_NE (labels, nullptr);
        const juce::String name (lilv_node_as_string (lilv_nodes_get_first (labels)));
        lilv_nodes_free (labels);

        std::vector<float> expected;
        // Default expects the listing defaults; any other label must name a factory row, and an
        // unknown label leaves expected empty and fails.
        if (name == "Default")
            for (const auto& row : listing())
                expected.push_back (row.defaultValue);
        else if (const auto row = std::find_if (table.begin(), table.end(), [&] (const auto& r) { return r.name == name; });
                 row != table.end())
            expected = row->values;
        ASSERT_FALSE (expected.empty()) << name;

        auto* state = lilv_state_new_from_world (w.world, &w.urids.mapFeature, preset);
        ASSERT_NE (state, nullptr) << name;

        // The port values, as the host sets them ...
        std::map<std::string, float> ports;
        // Only values of float size are kept, keyed by port symbol; a symbol the preset lacks
        // reads as 0 through the map's operator[].
        lilv_state_emit_port_values (
            state,
            [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
            if (size == sizeof (float))
                (*static_cast<std::map<std::string, float>*> (data))[symbol] = *static_cast<const float*> (value);
            },
            &ports);
        for (size_t p = 0; p < listing().size(); ++p)
            EXPECT_NEAR (ports[listing()[p].lv2Symbol.toStdString()], expected[p], 1.0e-3f) << name << ": " << listing()[p].id;

        // ... and the state, which the plug-in takes with its record.
        Instance instance (features);
        instance.runSilence();
        // The state is restored after a first block, as a host loading a preset does; the plug-in
        // then records the preset name.
        lilv_state_restore (state, instance.instance, nullptr, nullptr, 0, features.get());
        lilv_state_free (state);
        instance.runSilence();
        const auto saved = saveState (instance, features);
        expectValues (saved.values, expected, name.toStdString());
        // The record names the preset for every factory preset but not for Default, and none
        // counts as modified.
        EXPECT_EQ (saved.loadedPreset.contains (name), name != "Default") << saved.loadedPreset;
        EXPECT_FALSE (saved.modified) << name;
    }

    // The nodes are freed only at the end, after every preset has been checked.
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);
}
} // namespace
