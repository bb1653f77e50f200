#pragma once

#include "../PluginProcessor.h"
#include "Lv2Ports.h"
#include "Lv2Runtime.h"
#include "Lv2Timeline.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <vector>

/** One instance of the plug-in in an LV2 host: the processor, its ports and
    the URIDs it reads. Ports reach the processor at each `run` without
    allocation or string work; a port's value is applied only when it
    changes, so that a state the host restores is not overwritten by ports
    that do not know it (an old session has none for them). */
class Lv2Plugin
{
public:
    Lv2Plugin (double sampleRate, const LV2_URID_Map& map);
    ~Lv2Plugin();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    PluginProcessor& getProcessor() noexcept { return *processor; }

    /** The longest block processed in one go; longer ones are split. */
    static constexpr int chunkSamples = 4096;

private:
    void applyChangedPorts() noexcept;

    /** A restore: the values the ports hold now may be older than the
        state, so they count as seen; only a port the host moves afterwards
        is applied. Restores never run alongside `run`. */
    void takePortValuesAsSeen() noexcept;
    void readTransport() noexcept;
    void process (int offset, int numSamples) noexcept;

    Lv2Runtime::Use runtime;
    std::unique_ptr<PluginProcessor> processor;
    const double sampleRate;

    struct Urids
    {
        explicit Urids (const LV2_URID_Map& map);
        LV2_URID atomString, atomInt, atomLong, atomFloat, atomDouble, atomObject, atomBlank, atomSequence;
        LV2_URID timePosition, timeFrame, timeSpeed, timeBpm, timeBarBeat, timeBar, timeBeatsPerBar, timeBeatUnit;
        LV2_URID stateKey, programKey;
    } urids;

    std::vector<float*> parameterPorts;
    std::vector<float> lastPortValues; // NaN: not yet seen
    std::vector<juce::RangedAudioParameter*> parameters;
    const float* inputs[lv2_ports::audioChannels] {};
    float* outputs[lv2_ports::audioChannels] {};
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    float* latencyPort = nullptr;
    const LV2_Atom_Sequence* timePort = nullptr;
    LV2_Atom_Sequence* notifyPort = nullptr;

    Lv2Timeline timeline;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (Lv2Plugin)
};
