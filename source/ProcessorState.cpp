#include "PluginProcessor.h"
#include "StateDocument.h"

void PluginProcessor::getStateData (juce::MemoryBlock& destination, bool includePresetInfo)
{
    const juce::ScopedLock hold (stateLock);

    if (! includePresetInfo)
    {
        state_document::write (tree, destination, nullptr);
        return;
    }

    const state_document::PresetRecord record { presetManager.loadedPresetRecord(), presetModified.load() };
    state_document::write (tree, destination, &record);
}

bool PluginProcessor::setFromStateData (const void* data, int sizeInBytes)
{
    // Inside an undo or redo step the history must not be cleared: that
    // would delete the step being run.
    return applyState (data, sizeInBytes, ! tree.undoManager.isPerformingUndoRedo());
}

bool PluginProcessor::restoreStateData (const void* data, int sizeInBytes)
{
    return applyState (data, sizeInBytes, false);
}

bool PluginProcessor::applyState (const void* data, int sizeInBytes, bool startsNewHistory)
{
    const auto restored = state_document::read (tree, data, sizeInBytes);

    if (! restored.isValid())
        return false;

    // A program a host chose off the message thread and that has not been
    // loaded yet is older than this state: it is dropped.
    pendingProgram.store (-1);

    const juce::ScopedLock hold (stateLock);

    if (startsNewHistory)
    {
        tree.replaceState (restored);
        clearUndoHistoryOnMessageThread();
    }
    else
    {
        tree.state = restored;
    }

    stateLoaded = true;

    const auto record = state_document::recordOf (restored);

    switch (presetManager.restoreLoadedPreset (record.present, record.loadedPreset))
    {
        case juce::vorn_gui::PresetManager::Restored::untouched: return true;

        case juce::vorn_gui::PresetManager::Restored::factory:
        case juce::vorn_gui::PresetManager::Restored::user:
            // The restore itself has set the flag; what counts is whether
            // the preset had been changed when the document was written.
            setPresetModified (record.modified, false);
            break;

        case juce::vorn_gui::PresetManager::Restored::nothingLoaded: setPresetModified (false, false); break;
    }

    showLoadedPreset();
    return true;
}

bool PluginProcessor::rewriteAsPresetState (const void* stateData, int sizeInBytes, juce::MemoryBlock& presetState)
{
    const auto state = state_document::read (tree, stateData, sizeInBytes);

    if (! state.isValid())
        return false;

    state_document::writePreset (tree, state, presetState);
    return true;
}

void PluginProcessor::clearUndoHistoryOnMessageThread()
{
    // The history is the message thread's: a host may restore a state from
    // a thread of its own while the user's gestures are being recorded.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        tree.undoManager.clearUndoHistory();
        return;
    }

    juce::WeakReference<PluginProcessor> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* processor = self.get())
            processor->tree.undoManager.clearUndoHistory();
    });
}

void PluginProcessor::showLoadedPreset()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        requestFeedback (presetSelectionBit);
        return;
    }

    if (display != nullptr)
        display->showLoadedPreset();

    loadedPresetChanged();
}

void PluginProcessor::loadedPresetChanged()
{
    // The host's own display of the current program follows every load,
    // the editor's included.
    announcedProgram = getCurrentProgram();
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void PluginProcessor::showPresetModified()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        requestFeedback (presetDisplayBit);
    else if (display != nullptr)
        display->updatedPresetModified (presetModified.load());
}

void PluginProcessor::initDefault()
{
    for (const auto& id : ModelTree::canonicalIds())
        if (auto* parameter = tree.parameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

    if (presetModified.exchange (false))
        showPresetModified();
}
