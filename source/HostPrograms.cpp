#include "PluginProcessor.h"

// The programs that hosts list in their own preset menus: "Default", then
// the factory presets. A choice loads exactly what the preset menu loads.

void PluginProcessor::listPrograms()
{
    programNames.add ("Default");

    for (const auto& preset : presetManager.factoryListing())
    {
        programPresetIds.push_back (preset.id);
        programNames.add (preset.name);
    }

    if (wrapperType != wrapperType_LV2)
        programNames.add ({}); // named by what is loaded; see getProgramName

    // Without a message loop (a command-line host) no program is chosen
    // off the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        programTimer.startTimer (100);
}

int PluginProcessor::getNumPrograms()
{
    return programNames.size();
}

int PluginProcessor::unlistedProgram() const
{
    return wrapperType != wrapperType_LV2 ? 1 + (int) programPresetIds.size() : -1;
}

const juce::String PluginProcessor::getProgramName (int index)
{
    if (index != unlistedProgram() || index < 0)
        return programNames[index];

    // Hosts list it by this name.
    if (getCurrentProgram() != index)
        return "(user or edited preset)";

    // As the preset box names it.
    const auto title = presetManager.getLoadedTitle();
    return (title.isNotEmpty() ? title : juce::String ("New")) + (presetModified.load() ? "*" : "");
}

int PluginProcessor::getCurrentProgram()
{
    const auto loaded = presetManager.getLoadedId();
    const auto found = std::find (programPresetIds.begin(), programPresetIds.end(), loaded);
    const auto nothingLoaded = loaded < 0 && presetManager.getLoadedTitle().isEmpty(); // Default, or New
    const auto listed = found != programPresetIds.end() ? 1 + (int) std::distance (programPresetIds.begin(), found)
                        : nothingLoaded                 ? 0
                                                        : -1;

    if (unlistedProgram() >= 0 && (listed < 0 || presetModified.load()))
        return unlistedProgram();

    return juce::jmax (0, listed);
}

void PluginProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        loadProgram (index);
    else
        pendingProgram.store (index); // neither allocates nor waits
}

void PluginProcessor::ProgramTimer::timerCallback()
{
    const juce::ScopedLock hold (processor.programLock);

    if (processor.going)
        return;

    if (const auto index = processor.pendingProgram.exchange (-1); index >= 0)
        processor.loadProgram (index);

    // Edits by automation or by a host's generic controls.
    processor.announceCurrentProgram();
}

void PluginProcessor::announceCurrentProgram()
{
    if (const auto current = getCurrentProgram(); current != announcedProgram)
    {
        announcedProgram = current;
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
    }
}

void PluginProcessor::loadProgram (int index)
{
    if (index == unlistedProgram())
        return; // it names what is loaded already

    if (index == 0)
    {
        loadDefaultState();
        presetManager.markNothingLoaded();
    }
    else if (juce::isPositiveAndNotGreaterThan (index, (int) programPresetIds.size()))
    {
        // A factory preset is embedded: it cannot fail to load.
        const auto loaded = presetManager.loadPreset (programPresetIds[(size_t) index - 1]);
        jassertquiet (loaded.wasOk());
    }

    showLoadedPreset();
}
