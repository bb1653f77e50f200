namespace juce::vorn_gui
{

// A preset load is a step of the history like any edit: loading, undoing
// and redoing it apply a state and keep the history, so that the steps
// before the load stay undoable and an undone load can be redone.

bool PresetManager::PresetLoader::LoadStateUndoableAction::perform()
{
    return loader.restoreStateData (newState.getData(), (int) newState.getSize());
}

bool PresetManager::PresetLoader::LoadStateUndoableAction::undo()
{
    // What the load left, with its record of the preset it loaded, is what
    // a redo brings back: the preset's own bytes name no preset.
    loader.getStateData (newState, true);

    // The state from before the load records what was loaded then; the
    // restore brings that back to the library and the display.
    return loader.restoreStateData (oldState.getData(), (int) oldState.getSize());
}

bool PresetManager::PresetLoader::cleanPresetFile (MemoryBlock& fileBytes)
{
    auto state = fileBytes;
    applyBitShift (state, -keyMaker->create_BIT_SHIFT());

    MemoryBlock preset;

    if (state.getSize() > (size_t) std::numeric_limits<int>::max()
        || ! rewriteAsPresetState (state.getData(), (int) state.getSize(), preset) || preset.isEmpty())
        return false;

    applyBitShift (preset, keyMaker->create_BIT_SHIFT());
    fileBytes = std::move (preset);
    return true;
}

bool PresetManager::PresetLoader::loadPresetState (MemoryBlock& data)
{
    MemoryBlock before;
    getStateData (before, true);
    applyBitShift (data, -keyMaker->create_BIT_SHIFT());

    // The load is a step of its own: edits before it are not merged into
    // it, nor edits after it.
    undoManager->beginNewTransaction();
    const bool loaded = undoManager->perform (new LoadStateUndoableAction (*this, data, before));
    undoManager->beginNewTransaction();
    return loaded;
}

bool PresetManager::PresetLoader::loadDefaultState()
{
    // The state before records what was loaded, for the undo; the defaults
    // record nothing, so restoring them leaves the library to the caller.
    MemoryBlock before, defaults;
    getStateData (before, true);
    initDefault();
    getStateData (defaults, false);

    undoManager->beginNewTransaction();
    const bool loaded = undoManager->perform (new LoadStateUndoableAction (*this, defaults, before));
    undoManager->beginNewTransaction();
    return loaded;
}

bool PresetManager::PresetLoader::savePresetState (File file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
        return false;

    const bool wasModified = presetModified.load();
    setPresetModified (false, true);

    MemoryBlock block;
    getStateData (block, false);
    applyBitShift (block, keyMaker->create_BIT_SHIFT());

    // A state that could not be serialised saves nothing: the file the user
    // had stays as it was.
    const bool saved = ! block.isEmpty() && replaceWholeFile (file, block.getData(), block.getSize()).wasOk();

    if (! saved && wasModified)
        setPresetModified (true, false);

    return saved;
}

void PresetManager::PresetLoader::setPresetModified (bool modified, bool tellDisplay)
{
    const bool changed = presetModified.exchange (modified) != modified;

    if (changed && tellDisplay && display != nullptr)
        display->updatedPresetModified (modified);
}

} // namespace juce::vorn_gui
