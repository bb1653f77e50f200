#pragma once

namespace juce::vorn_gui
{

/** Loads and saves preset files through the processor's state document,
    without knowing the processor; keeps the flag that says whether the
    loaded preset has been changed since. */
class PresetManager::PresetLoader
{
public:
    /** Shows what is loaded and the modified marker; implemented by the
        preset selector. */
    class PresetDisplay
    {
    public:
        virtual void updatedPresetModified (bool modified) = 0;

        /** The library's loaded preset has changed under the display (a
            restored state, an undone load): show it anew. */
        virtual void showLoadedPreset() = 0;

    protected:
        ~PresetDisplay() = default;
    };

    /** One undoable preset load: perform restores the new state, undo the
        state from before the load. */
    class LoadStateUndoableAction : public UndoableAction
    {
    public:
        LoadStateUndoableAction (PresetLoader& loaderToUse, const MemoryBlock& newStateToLoad, const MemoryBlock& stateBefore)
            : loader (loaderToUse), newState (newStateToLoad), oldState (stateBefore)
        {
        }

        bool perform() override;
        bool undo() override;

        PresetLoader& loader;
        MemoryBlock newState;
        MemoryBlock oldState;
    };

    virtual void getStateData (MemoryBlock& destination, bool includePresetInfo) = 0;
    virtual bool setFromStateData (const void* data, int sizeInBytes) = 0;

    /** Applies a state as a step of the undo history applies it (a preset
        load, its undo, its redo): as `setFromStateData`, but the history
        stays as it is. */
    virtual bool restoreStateData (const void* data, int sizeInBytes) = 0;
    virtual void initDefault() = 0;

    /** The library's loaded preset has changed (a load, a save, New): the
        processor tells its host, whose display of the current program
        follows. Message thread. */
    virtual void loadedPresetChanged() {}

    /** Writes the state that a state document holds as a preset's state
        (without any record of a loaded preset) into `presetState`; false,
        leaving it alone, when the bytes are not a state of this plug-in. */
    virtual bool rewriteAsPresetState (const void* stateData, int sizeInBytes, MemoryBlock& presetState) = 0;

    /** Whether the bytes of a preset file hold a state of this plug-in; if
        so they are replaced by the same preset as this plug-in writes it,
        which carries no record of a loaded preset (and so no path). */
    bool cleanPresetFile (MemoryBlock& fileBytes);

    /** Loads the bytes of a preset file as one undoable step; `data` is
        unscrambled in place. Returns whether the state was applied. */
    bool loadPresetState (MemoryBlock& data);

    /** Restores the default state as one undoable step, as a preset load
        is: undo brings back the settings from before. */
    bool loadDefaultState();

    /** Writes the current state to an existing file, through a temporary
        file beside it that replaces it only on success. */
    bool savePresetState (File file);

    /** Sets the flag; tells the display when it changes and `tellDisplay`. */
    void setPresetModified (bool modified, bool tellDisplay);

    std::atomic<bool> presetModified { false };
    PresetDisplay* display = nullptr;
    UndoManager* undoManager = nullptr; // set by the implementing processor
    const FileServerManager::KeyMaker* keyMaker = nullptr;

protected:
    PresetLoader() = default;
    ~PresetLoader() = default;
};

} // namespace juce::vorn_gui
