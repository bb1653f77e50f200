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

    // Without a message loop (a command-line host) no program is chosen
    // off the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        programTimer.startTimer (100);
}

int PluginProcessor::getNumPrograms()
{
    return programNames.size();
}

const juce::String PluginProcessor::getProgramName (int index)
{
    return programNames[index];
}

int PluginProcessor::getCurrentProgram()
{
    const auto loaded = presetManager.getLoadedId();
    const auto found = std::find (programPresetIds.begin(), programPresetIds.end(), loaded);
    return found == programPresetIds.end() ? 0 : 1 + (int) std::distance (programPresetIds.begin(), found);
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
}

void PluginProcessor::loadProgram (int index)
{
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
