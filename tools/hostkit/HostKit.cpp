/*
 * Test-host helpers that load VST3 and LV2 plug-ins through JUCE's hosting formats, run audio
 * through them, dig the plug-in's own XML out of saved state, and make simple signals to measure.
 * Every loader goes through instantiate, which picks the first type a format reports. The formats
 * live in statics and so stay alive until the program ends. The per-folder LV2 loader keeps one
 * format, with its temporary home folder, for each folder path.
 */
#include "HostKit.h"

#include <cstdlib>
#include <map>

namespace hostkit
{
namespace
{
// Only the first type found is used. If none is found, the instance is null and error holds a
// message. Otherwise error holds whatever createInstanceFromDescription reports.
Loaded instantiate (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrIdentifier);

    if (types.isEmpty())
        return { nullptr, "no plug-in found in " + fileOrIdentifier };

    Loaded loaded;
    loaded.instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, loaded.error);
    return loaded;
}
} // namespace

Loaded loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    // Created on the first call and shared by every later one.
    static juce::VST3PluginFormat format;
    return instantiate (format, bundle.getFullPathName(), sampleRate, blockSize);
}

/** JUCE 7's LV2 hosting loads ~/.lv2 and the system LV2 folders when it is
    created and ignores LV2_PATH; a plug-in found there first hides every
    other copy of it. To load the bundles of one particular folder, the
    format is created while HOME points at a temporary folder whose .lv2
    links to them. The folder lives as long as the format. */
class Lv2FormatForFolder
{
public:
    // getNonexistentChildFile picks a fresh folder name, so a folder left from an earlier run is
    // never reused.
    explicit Lv2FormatForFolder (const juce::File& bundles)
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("hostkit-home", {}))
    {
        const auto links = home.getChildFile (".lv2");
        links.createDirectory();

        // Only immediate children (non-recursive) matching *.lv2 are linked, each under its own
        // file name. An existing link of that name is overwritten.
        for (const auto& bundle : bundles.findChildFiles (juce::File::findDirectories, false, "*.lv2"))
            bundle.createSymbolicLink (links.getChildFile (bundle.getFileName()), true);

        // If HOME was unset, it is set to an empty string afterwards rather than removed.
        const auto* previousHome = std::getenv ("HOME");
        const juce::String savedHome (previousHome != nullptr ? previousHome : "");
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        format = std::make_unique<juce::LV2PluginFormat>();
        setenv ("HOME", savedHome.toRawUTF8(), 1);
    }

    ~Lv2FormatForFolder()
    {
        // The format is released before its folder is deleted.
        format.reset();
        home.deleteRecursively (false);
    }

    juce::LV2PluginFormat& get() { return *format; }

private:
    juce::File home;
    std::unique_ptr<juce::LV2PluginFormat> format;
};

Loaded loadLv2 (const juce::String& uri, double sampleRate, int blockSize)
{
    // Uses the default LV2 search locations.
    static juce::LV2PluginFormat format;
    return instantiate (format, uri, sampleRate, blockSize);
}

Loaded loadLv2 (const juce::String& uri, const juce::File& bundleFolder, double sampleRate, int blockSize)
{
    // Keyed by full path, so each folder gets one format and the same links, and both last until
    // the program exits.
    static std::map<juce::String, std::unique_ptr<Lv2FormatForFolder>> formats;
    auto& format = formats[bundleFolder.getFullPathName()];

    if (format == nullptr)
        format = std::make_unique<Lv2FormatForFolder> (bundleFolder);

    return instantiate (format->get(), uri, sampleRate, blockSize);
}

// prepare lets the caller skip prepareToPlay. The input goes through in blocks of blockSize, with
// a shorter last block: 1000 samples at 512 gives blocks of 512 and 488.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                 bool prepare)
{
    const auto channels = input.getNumChannels();

    if (prepare)
        plugin.prepareToPlay (sampleRate, blockSize);

    // Plug-ins announce a new latency through the message thread, as they
    // would in a real host.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Starts as a copy of the input, so the output has the same channel and sample counts.
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto count = juce::jmin (blockSize, input.getNumSamples() - start);
        // No reallocation when shrinking, so the shorter last block reuses the same memory.
        block.setSize (channels, count, false, false, true);

        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, start, count);

        plugin.processBlock (block, midi);

        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, start, block, c, 0, count);
    }

    // Messages are handled again after processing, then the plug-in is released, even when prepare
    // was false.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    plugin.releaseResources();
    return output;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Tries three layouts in turn: the marker somewhere in the bytes; base64 in each child of wrapper
// XML; base64 in each quoted string of text. The decoded bytes from the last two are searched
// again recursively. Returns null if none yields an element tagged "Pl11".
std::unique_ptr<juce::XmlElement> findStateDocument (const juce::MemoryBlock& hostState)
{
    static const char magic[] = { 'V', 'C', '2', '!' };
    const auto* bytes = static_cast<const char*> (hostState.getData());
    const auto size = (int) hostState.getSize();

    // The document itself, possibly behind a wrapper's own header.
    for (int offset = 0; offset + 8 < size; ++offset)
        if (std::equal (magic, magic + 4, bytes + offset))
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + offset, size - offset))
                if (xml->getTagName().equalsIgnoreCase ("Pl11"))
                    return xml;

    // A wrapper's XML (VST3): look into every element's text.
    if (auto wrapper = juce::AudioProcessor::getXmlFromBinary (bytes, size))
    {
        // The trimmed text of each child element is taken as base64.
        for (auto* child = wrapper->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            juce::MemoryBlock decoded;
            if (decoded.fromBase64Encoding (child->getAllSubText().trim()))
                if (auto xml = findStateDocument (decoded))
                    return xml;
        }
    }

    // Turtle (LV2): look into every quoted string literal.
    const auto text = juce::String::fromUTF8 (bytes, size);
    // The search takes quotes in pairs and resumes after the closing one, so text between two
    // pairs is never tested as a literal.
    for (int start = text.indexOfChar ('"'); start >= 0;)
    {
        const auto end = text.indexOfChar (start + 1, '"');
        if (end < 0)
            break;

        juce::MemoryBlock decoded;
        if (decoded.fromBase64Encoding (text.substring (start + 1, end)) && decoded.getSize() > 8)
            if (auto xml = findStateDocument (decoded))
                return xml;

        start = text.indexOfChar (end + 1, '"');
    }

    return nullptr;
}

// Every channel gets the same phase. At 48000 Hz, a 1000 Hz sine repeats every 48 samples.
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return buffer;
}

juce::AudioBuffer<float> makeImpulse (int channels, int samples, int position)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();

    // position must lie within 0 to samples - 1.
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, position, 1.0f);

    return buffer;
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    return buffer.getRMSLevel (channel, start, count);
}

// Compares the absolute value strictly against threshold, so a sample equal to it does not count.
// Returns -1 when no sample exceeds it.
int firstSampleAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

} // namespace hostkit
