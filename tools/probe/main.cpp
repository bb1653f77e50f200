// palimpsester-probe: loads the plug-in through JUCE's VST3 and LV2 hosting,
// runs one second of a 440 Hz sine through it and reports what came out.
//
//   palimpsester-probe [--vst3 BUNDLE] [--lv2 FOLDER]
//   palimpsester-probe --state FILE
//
// Without arguments it probes the bundles installed in ~/.vst3 and ~/.lv2;
// --lv2 names a folder holding the LV2 bundle to load instead.
// Exit status 0 when every probed format loaded and produced finite audio.
// --state prints the parameter values ("ID=value" lines) of the plug-in
// state that a host saved in FILE (a state block, a VST3 wrapper's XML, or
// an LV2 state.ttl); exit status 1 when it holds none.

#include <HostKit.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

bool report (const juce::String& format, hostkit::Loaded loaded)
{
    if (loaded.instance == nullptr)
    {
        std::cout << format << ": failed to load (" << loaded.error << ")\n";
        return false;
    }

    auto& plugin = *loaded.instance;
    const auto input = hostkit::makeSine (2, (int) sampleRate, sampleRate, 440.0, 0.5f);
    const auto output = hostkit::render (plugin, input, sampleRate, blockSize);

    bool finite = true;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            finite = finite && std::isfinite (output.getSample (c, i));

    const auto latency = plugin.getLatencySamples();
    const auto tail = output.getNumSamples() - latency;
    const auto inLevel = hostkit::rms (input, 0, 0, tail);
    const auto outLevel = hostkit::rms (output, 0, latency, tail);

    // Besides its own, a host lists the bypass switch and (VST3) the program
    // switch that the wrappers add.
    int ownParameters = 0;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->getName (100) != "Program")
            ++ownParameters;
    std::cout << format << ": loaded \"" << plugin.getName() << "\", " << ownParameters << " parameters, " << plugin.getNumPrograms()
              << " programs, latency " << latency << " samples\n"
              << "  1 s of 440 Hz sine at " << sampleRate << " Hz: input RMS " << inLevel << ", output RMS " << outLevel
              << (finite ? ", all samples finite" : ", NON-FINITE samples") << "\n";

    return finite && outLevel > 0.0f;
}

/** The values in a host's saved state, as "ID=value" lines. */
int printSavedState (const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto document = file.loadFileAsData (bytes) ? hostkit::findStateDocument (bytes) : nullptr;

    if (document == nullptr)
    {
        std::cout << file.getFullPathName() << ": no state of the plug-in\n";
        return 1;
    }

    for (auto* element : document->getChildIterator())
        if (element->hasAttribute ("id") && element->hasAttribute ("value"))
            std::cout << element->getStringAttribute ("id") << "=" << element->getStringAttribute ("value") << "\n";

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 3 && juce::String (argv[1]) == "--state")
        return printSavedState (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    hostkit::Session session;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::File vst3 = home.getChildFile (".vst3/Palimpsester.vst3");
    juce::File lv2Folder;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);

        if (option == "--vst3")
            vst3 = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--lv2")
            lv2Folder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }

    bool ok = report ("VST3 " + vst3.getFullPathName(), hostkit::loadVst3 (vst3, sampleRate, blockSize));
    auto lv2 = lv2Folder == juce::File() ? hostkit::loadLv2 (PALIMPSESTER_LV2_URI, sampleRate, blockSize)
                                         : hostkit::loadLv2 (PALIMPSESTER_LV2_URI, lv2Folder, sampleRate, blockSize);
    ok = report ("LV2 " + juce::String (PALIMPSESTER_LV2_URI), std::move (lv2)) && ok;

    std::cout << (ok ? "The plug-in loads and processes audio.\n" : "Probe FAILED.\n");
    return ok ? 0 : 1;
}
