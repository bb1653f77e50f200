/*
 * Adapts the processor to LV2's call order. The constructor maps URIDs and builds per-parameter
 * tables, `connect` stores host buffers by port index, and `activate` prepares the processor and
 * attaches the timeline. Each `run` applies moved control ports, feeds transport events to the
 * timeline, then processes in chunks that each advance it. `lastPortValues` is shared by
 * `applyChangedPorts` and `takePortValuesAsSeen`, so a restored state is not overwritten by stale
 * ports. `save` and `restore` carry the processor state as base-64 text.
 */
#include "Lv2Plugin.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The state keys are the plug-in's own URI with a suffix appended.
juce::String uriWith (const char* suffix)
{
    return juce::String (JucePlugin_LV2URI) + suffix;
}

/** A number from a time:Position property, whatever numeric atom type the
    host chose. */
template <typename Urids>
std::optional<double> numberOf (const LV2_Atom* atom, const Urids& u) noexcept
{
    if (atom == nullptr)
        return {};

    if (atom->type == u.atomFloat)
        return (double) reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
    if (atom->type == u.atomDouble)
        return reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
    if (atom->type == u.atomLong)
        return (double) reinterpret_cast<const LV2_Atom_Long*> (atom)->body;
    if (atom->type == u.atomInt)
        return (double) reinterpret_cast<const LV2_Atom_Int*> (atom)->body;

    // Any other atom type, a string for one, gives no value, so that field of the position stays
    // unset.
    return {};
}
} // namespace

Lv2Plugin::Urids::Urids (const LV2_URID_Map& m)
{
    // Every URI is mapped once here, so `run` compares plain integers and does no string work.
    const auto map = [&m] (const char* uri) { return m.map (m.handle, uri); };
    atomString = map (LV2_ATOM__String);
    atomInt = map (LV2_ATOM__Int);
    atomLong = map (LV2_ATOM__Long);
    atomFloat = map (LV2_ATOM__Float);
    atomDouble = map (LV2_ATOM__Double);
    atomObject = map (LV2_ATOM__Object);
    atomBlank = map (LV2_ATOM__Blank);
    atomSequence = map (LV2_ATOM__Sequence);
    timePosition = map (LV2_TIME__Position);
    timeFrame = map (LV2_TIME__frame);
    timeSpeed = map (LV2_TIME__speed);
    timeBpm = map (LV2_TIME__beatsPerMinute);
    timeBarBeat = map (LV2_TIME__barBeat);
    timeBar = map (LV2_TIME__bar);
    timeBeatsPerBar = map (LV2_TIME__beatsPerBar);
    timeBeatUnit = map (LV2_TIME__beatUnit);
    stateKey = map (uriWith (lv2_ports::stateKeySuffix()).toRawUTF8());
    programKey = map (uriWith (lv2_ports::programKeySuffix()).toRawUTF8());
}

Lv2Plugin::Lv2Plugin (double rate, const LV2_URID_Map& map) : sampleRate (rate), urids (map)
{
    // The wrapper type is set so the new processor reports itself as LV2, then cleared so
    // processors made later in the same process do not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->setPlayConfigDetails ((int) lv2_ports::audioChannels, (int) lv2_ports::audioChannels, sampleRate, chunkSamples);

    // Entries follow the table order, so entry i belongs to port firstParameter + i. An id the
    // tree lacks gives a null entry, which `applyChangedPorts` skips.
    for (const auto& parameter : ModelTree::parameters())
        parameters.push_back (processor->tree.parameter (parameter.id));

    parameterPorts.assign (parameters.size(), nullptr);
    // NaN equals no value, so the first finite value each port holds is always applied.
    lastPortValues.assign (parameters.size(), std::numeric_limits<float>::quiet_NaN());
}

Lv2Plugin::~Lv2Plugin()
{
    processor->setPlayHead (nullptr);
}

void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    using namespace lv2_ports;

    // With two channels the ports are 0–1 in, 2–3 out, then 4 to 8 for the fixed ports; port 9 is
    // parameterPorts[0]. The subtraction is unsigned, so any index past the table falls through
    // and is ignored.
    if (port < audioOut)
        inputs[port - audioIn] = static_cast<const float*> (data);
    else if (port < timePosition)
        outputs[port - audioOut] = static_cast<float*> (data);
    else if (port == timePosition)
        timePort = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == notify)
        notifyPort = static_cast<LV2_Atom_Sequence*> (data);
    else if (port == latency)
        latencyPort = static_cast<float*> (data);
    else if (port == freeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
    else if (port == enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port - firstParameter < parameterPorts.size())
        parameterPorts[port - firstParameter] = static_cast<float*> (data);
}

void Lv2Plugin::activate()
{
    // The play head is attached only here and detached in the destructor, so `run` needs
    // `activate` first.
    processor->prepareToPlay (sampleRate, chunkSamples);
    processor->setPlayHead (&timeline);
}

void Lv2Plugin::takePortValuesAsSeen() noexcept
{
    for (size_t i = 0; i < parameterPorts.size(); ++i)
        if (parameterPorts[i] != nullptr)
            lastPortValues[i] = *parameterPorts[i];
}

void Lv2Plugin::applyChangedPorts() noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto* port = parameterPorts[i];
        auto* parameter = parameters[i];

        // An unconnected, unknown or non-finite port is skipped without recording its value.
        if (port == nullptr || parameter == nullptr || ! std::isfinite (*port))
            continue;

        const auto value = *port;

        if (value == lastPortValues[i])
            continue;

        lastPortValues[i] = value;

        // As host automation reaches the processor in the other formats.
        const auto normalised = parameter->convertTo0to1 (value);

        // Only a value that differs from the parameter's own is written, and listeners are told of
        // it.
        if (parameter->getValue() != normalised)
        {
            parameter->setValue (normalised);
            parameter->sendValueChangedMessageToListeners (normalised);
        }
    }
}

void Lv2Plugin::readTransport() noexcept
{
    if (timePort == nullptr)
        return;

    // Only time:Position objects count; other events in the sequence are skipped.
    LV2_ATOM_SEQUENCE_FOREACH (timePort, event)
    {
        if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != urids.timePosition)
            continue;

        // Properties the host omits stay null, and the 0 ends the key list that
        // `lv2_atom_object_get` reads.
        const LV2_Atom *frame = nullptr, *speed = nullptr, *bpm = nullptr, *barBeat = nullptr, *bar = nullptr, *beatsPerBar = nullptr,
                       *beatUnit = nullptr;
        lv2_atom_object_get (object, urids.timeFrame, &frame, urids.timeSpeed, &speed, urids.timeBpm, &bpm, urids.timeBarBeat, &barBeat,
                             urids.timeBar, &bar, urids.timeBeatsPerBar, &beatsPerBar, urids.timeBeatUnit, &beatUnit, 0);

        Lv2Timeline::Event position;
        position.frame = numberOf (frame, urids);
        position.speed = numberOf (speed, urids);
        position.bpm = numberOf (bpm, urids);
        position.barBeat = numberOf (barBeat, urids);
        position.beatsPerBar = numberOf (beatsPerBar, urids);
        position.beatUnit = numberOf (beatUnit, urids);

        // A fractional bar number is truncated toward zero.
        if (const auto bars = numberOf (bar, urids))
            position.bar = (int64_t) *bars;

        // The event's frame is its offset within this block; a negative offset is clamped to 0.
        timeline.take (position, (int) juce::jmax<int64_t> (0, event->time.frames));
    }
}

void Lv2Plugin::run (uint32_t numSamples) noexcept
{
    if (freeWheelingPort != nullptr)
        processor->setNonRealtime (*freeWheelingPort > 0.5f);

    // Ports and transport are read before any audio, so the first chunk already sees them.
    applyChangedPorts();
    readTransport();

    // For 10000 samples the chunks are 4096, 4096 and 1808.
    for (uint32_t done = 0; done < numSamples;)
    {
        const auto samples = (int) juce::jmin<uint32_t> ((uint32_t) chunkSamples, numSamples - done);
        process ((int) done, samples);
        done += (uint32_t) samples;
    }

    if (latencyPort != nullptr)
        *latencyPort = (float) processor->getLatencySamples();

    // The event output carries nothing: an empty sequence.
    if (notifyPort != nullptr)
    {
        // The size covers the sequence header alone, which is an empty sequence.
        notifyPort->atom.type = urids.atomSequence;
        notifyPort->atom.size = sizeof (LV2_Atom_Sequence_Body);
        notifyPort->body.unit = 0;
        notifyPort->body.pad = 0;
    }
}

void Lv2Plugin::process (int offset, int numSamples) noexcept
{
    // Outputs serve as the processing buffers. If any output is unconnected, the whole chunk is
    // skipped.
    float* channels[lv2_ports::audioChannels] {};

    for (uint32_t c = 0; c < lv2_ports::audioChannels; ++c)
    {
        if (outputs[c] == nullptr)
            return;

        channels[c] = outputs[c] + offset;

        // The host may hand the same buffer in and out.
        if (inputs[c] == nullptr)
            std::memset (channels[c], 0, sizeof (float) * (size_t) numSamples);
        else if (inputs[c] + offset != channels[c])
            std::memmove (channels[c], inputs[c] + offset, sizeof (float) * (size_t) numSamples);
    }

    // The buffer refers to the host's memory rather than copying it, so processing writes straight
    // into the outputs.
    juce::AudioBuffer<float> buffer (channels, (int) lv2_ports::audioChannels, numSamples);
    // Without an enabled port the plug-in is never bypassed.
    const auto bypassed = enabledPort != nullptr && *enabledPort < 0.5f;

    if (bypassed)
        processor->processBlockBypassed (buffer, noMidi);
    else
        processor->processBlock (buffer, noMidi);

    // The timeline moves on by this chunk, so the next chunk's position follows on from it.
    timeline.advance (numSamples);
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    // The size counts the terminating zero as part of the string.
    return store (handle, urids.stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // A program number, as the presets of version 1.1.3 carried them.
    if (const auto* program = retrieve (handle, urids.programKey, &size, &type, &flags);
        program != nullptr && type == urids.atomInt && size == sizeof (int32_t))
    {
        int32_t index = 0;
        std::memcpy (&index, program, sizeof (index));
        processor->setCurrentProgram (index);
        // The ports still hold values older than the state just loaded, so only later moves are
        // applied.
        takePortValuesAsSeen();
        return LV2_STATE_SUCCESS;
    }

    const auto* data = retrieve (handle, urids.stateKey, &size, &type, &flags);

    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;

    if (type != urids.atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    // The text ends at its terminator or at the size the host gives,
    // whichever comes first.
    const auto* text = static_cast<const char*> (data);
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, size));
    // `memchr` never reads past `size`, so a string lacking its terminator is cut at the size.
    const auto length = terminator != nullptr ? (size_t) (terminator - text) : size;

    juce::MemoryBlock block;
    // `String::fromUTF8` takes an int length, so longer text is rejected. A length or decoding
    // failure leaves the processor's state unchanged.
    if (length > (size_t) std::numeric_limits<int>::max() || ! block.fromBase64Encoding (juce::String::fromUTF8 (text, (int) length)))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (block.getData(), (int) block.getSize());
    takePortValuesAsSeen();
    return LV2_STATE_SUCCESS;
}
