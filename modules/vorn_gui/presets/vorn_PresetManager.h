#pragma once

namespace juce::vorn_gui
{

/** The catalogue of presets: the factory presets carried inside the plug-in
    in a fixed category tree, and the user's ".pl11" files under the presets
    folder, listed by sub-folder in name order. Hands out ids from one
    counter for both, remembers the selected id (where reload, previous and
    next start) and what is loaded (what the selector names and Save
    overwrites), steps through the presets and builds the selector's menu.

    Every operation takes the library's own lock, so the message thread and
    a host's state thread may use it at once; none calls out to the loader
    or the display while holding it. Map entries are never erased while the
    library lives; entries whose file has vanished are skipped wherever
    files are used. */
class PresetManager
{
public:
    class PresetLoader;

    struct FactoryPreset
    {
        int id = 0;
        String name;
        MemoryBlock data;
    };

    struct FactoryPresetCategory
    {
        /** Adds the presets, then a sub-menu per sub-category; records the
            texts used. */
        void addToMenu (PopupMenu& menu, StringArray& usedNames) const;

        /** The presets, then those of the sub-categories, depth first. */
        void collect (Array<const FactoryPreset*>& into) const;

        String name;
        Array<FactoryPreset*> presets;
        Array<FactoryPresetCategory*> subCategories;
        PresetManager* manager = nullptr;
    };

    struct Preset
    {
        /** The file name without extension, "_" as spaces, the first
            character upper case. */
        static String titleFromFilename (const File& file);

        File file;
        String title;
        int id = -1;
    };

    /** A folder of user presets. Used by the library under its lock. */
    struct PresetCategory
    {
        /** Lists the folder's preset files in name order, and down to
            `maxFolderDepth` its folders, also in name order. */
        void scan (int depth);

        /** Adds the presets whose files exist under texts not used yet,
            then a sub-menu per sub-folder. */
        void addToMenu (PopupMenu& menu, StringArray& usedNames) const;

        /** The presets, then those of the sub-categories, depth first. */
        void collect (Array<const Preset*>& into) const;

        File folder;
        String title;
        Array<Preset*> presets;
        Array<PresetCategory*> subCategories;
        PresetManager* manager = nullptr;
    };

    /** Orders files by path, telling names apart exactly as the file system
        does: "Pad.pl11" and "pad.pl11" are two presets where it is
        case-sensitive (Linux), one where it is not. */
    struct FileOrder
    {
        bool operator() (const File& a, const File& b) const
        {
            return File::areFileNamesCaseSensitive() ? a.getFullPathName().compare (b.getFullPathName()) < 0
                                                     : a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        }
    };

    /** What a preset id stands for, copied out of the library. */
    struct Source
    {
        int id = -1;
        String title;
        File file;        // a user preset's file
        MemoryBlock data; // a factory preset's bytes
        bool isFactory = false;
    };

    /** A factory preset's place in the tree, as listed. */
    struct FactoryListing
    {
        int id;
        String name;
        String category; // the whole path, "Guitar//Dirty"
    };

    /** A preset file of a pack and its name inside the archive. */
    struct PackEntry
    {
        File file;
        String name;
    };

    /** How a restored state's record of the loaded preset was applied. */
    enum class Restored
    {
        untouched,    // the document records nothing: the selection stays
        factory,      // a factory preset is selected
        user,         // a listed user preset is selected
        nothingLoaded // the recorded preset is gone, or none was loaded
    };

    using FactoryRegistrar = std::function<void (PresetManager&)>;

    /** The minimal standard generator, seeded from the system's random
        device, that picks random presets. */
    using RandomEngine = std::minstd_rand;

    /** Folder levels below the presets folder that are listed. */
    static constexpr int maxFolderDepth = 3;

    /** Preset files are a few kilobytes; anything larger is refused before
        it is read. */
    static constexpr int64 maxPresetFileBytes = 1 << 20;

    /** Scans the user presets under `presetsFolder` (they take the first
        ids), then lets `registerFactoryPresets` add the factory tree. */
    PresetManager (PresetLoader* loaderToUse, const File& presetsFolder, const String& formatName,
                   const FactoryRegistrar& registerFactoryPresets);

    // Registration of the factory tree, by the registrar during construction.
    FactoryPreset* _addFactoryPreset (const String& name, const void* data, size_t numBytes);
    FactoryPresetCategory* _addFactoryCategory (const String& name, const Array<FactoryPreset*>& presets);
    FactoryPresetCategory* _addFactoryCategory (const String& name, const Array<FactoryPresetCategory*>& subCategories, bool isRoot);

    //==============================================================================
    // The user presets on disk.

    /** The presets folder, as the library lists it. */
    File getPresetsFolder() const;

    /** Rebuilds the user tree from disk; known files keep their ids. */
    void rescan();

    /** The id of an existing user file, listed on first sight; -1 when the
        file is not a preset file below the presets folder (a path through
        the real folder of a linked presets folder counts as below it). */
    int addPreset (const File& file);

    /** Whether the file's name ends in the preset suffix as the listing
        matches it (case counts where the file system's names are). */
    bool hasPresetSuffix (const File& file) const;

    /** The id of a listed user preset whose file exists, or -1. */
    int getPresetId (const File& file) const;

    /** Whether a folder is the presets folder or one the library lists. */
    bool isListedFolder (const File& folder) const;

    /** The path the library lists for a file below the presets folder, also
        when it is reached through the real folder of a linked presets
        folder; no file for anything outside. */
    File libraryPathOf (const File& file) const;

    /** The preset files of a listed folder and of its sub-folders, named by
        their paths relative to it; nothing for a folder not listed. */
    std::optional<std::vector<PackEntry>> packEntriesOf (const File& folder) const;

    /** The user presets whose files exist, in listing order. */
    std::vector<Source> userListing() const;

    //==============================================================================
    // Factory presets.

    /** The factory presets in menu order. */
    std::vector<FactoryListing> factoryListing() const;

    /** The id of the factory preset with this name, or -1: the exact name,
        else one that differs in case alone. */
    int factoryPresetIdNamed (const String& name) const;

    //==============================================================================
    // Selection and what is loaded.

    /** What the id stands for: a factory preset, or a user preset whose
        file exists. */
    std::optional<Source> sourceOf (int id) const;
    bool isAvailable (int id) const;

    /** Where reload, previous and next start: the last preset chosen. */
    int getSelectedId() const;

    /** The id of the preset whose values are loaded, or -1 (nothing, or a
        file opened from outside). */
    int getLoadedId() const;

    /** The title of what is loaded (a preset, or a file opened from
        outside), or nothing when no preset is loaded. A user preset whose
        title another preset has too is named with its folder: "Soft pad
        (Warm pads)". */
    String getLoadedTitle() const;

    /** The user preset file whose values are loaded, which Save overwrites;
        no file when no listed user preset is loaded. */
    File getSaveTarget() const;

    /** The preset `id` has been loaded: it becomes the selection and what
        is loaded, and the loaded preset counts as unmodified. */
    void markLoaded (int id);

    /** A file has been loaded or saved: below the presets folder it is
        listed and loaded as `markLoaded` does; outside, it becomes the
        external preset, which is named but never overwritten by Save. */
    void adoptFile (const File& file);

    /** No preset is loaded any more (New); the selection stays. */
    void markNothingLoaded();

    /** Loads preset `id` through the loader, as one undoable step, and
        marks it loaded. A preset that cannot be read or is not ours changes
        nothing (the selection, what is loaded, the marker) and the result
        says why, for the user. Message thread. */
    Result loadPreset (int id);

    /** What the state document records of what is loaded: the factory
        preset's name, the user preset's file, or nothing. */
    String loadedPresetRecord() const;

    /** Applies a restored state's record (`present` false: the document had
        none) and says how. Safe on a host's thread. */
    Restored restoreLoadedPreset (bool present, const String& record);

    //==============================================================================
    // Walking and picking.

    /** The id previous (-1) or next (+1) selects, or -1 when there is none. */
    int selectionIdAfterInc (int step) const;

    /** The available preset `step` places from `id` in listing order
        (factory presets, then user presets), wrapping around; from an id
        that is not listed, forward starts at the first and backward at the
        last. -1 when none is available or `step` is 0. */
    int idAfter (int id, int step) const;

    /** The ids a random pick chooses from: every factory preset, then every
        user preset whose file exists, by id, without the selected one. */
    std::vector<int> randomCandidates() const;

    /** A uniform pick among `randomCandidates`, or -1 with fewer than two. */
    int pickRandomPreset();

    /** Loads a uniform pick among the `randomCandidates` that load (with
        fewer than two candidates, nothing); fails, saying why the first
        failed, only when none loads. Message thread. */
    Result loadRandomPreset();

    /** Menu contents, under the library's lock; one `usedNames` list spans
        both trees, so every text in the menu is distinct. */
    void addFactoryPresetsToMenu (PopupMenu& menu, StringArray& usedNames) const;
    void addUserPresetsToMenu (PopupMenu& menu, StringArray& usedNames) const;

    const String fileExtension;
    const String packExtension;
    PresetLoader* const loader;

private:
    /** factoryPresetIdNamed, with the lock held. */
    int factoryIdNamed (const String& name) const;
    int addPresetLocked (const File& file);
    PresetCategory* addCategory (const File& folder, int depth);
    Preset* getPreset (const File& file) const;
    bool isAvailableLocked (int id) const;
    std::vector<int> walkOrder() const;
    void setExternalPreset (const File& file);
    FactoryPresetCategory* storeFactoryCategory (FactoryPresetCategory category, bool isRoot);
    void clearModifiedFlag();
    void tellLoaderOfTheChange();

    mutable CriticalSection lock;

    int selectedId = -1;
    int nextId = 10;
    std::map<int, FactoryPreset> factoryPresets;
    std::map<String, FactoryPresetCategory> factoryCategories;
    FactoryPresetCategory* factoryRoot = nullptr;
    std::map<int, Preset> userPresets;
    std::map<File, Preset*, FileOrder> userPresetFiles;
    std::map<File, PresetCategory, FileOrder> userCategories;
    PresetCategory* userRoot = nullptr;
    std::unique_ptr<Preset> externalPreset;
    RandomEngine randomEngine;

    /** What is loaded: a preset's id, the external preset, or neither. The
        user preset among them is the one Save writes to. */
    int loadedId = -1;
    bool externalLoaded = false;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

/** A failed command as the user reads it: "Could not load “Mine”: not a
    preset file." */
String couldNot (const String& action, const String& name, const String& why);

/** Whether a file name ends in `suffix`, with more before it, as a folder
    listing matches it: case counts where the file system's names do. */
bool hasSuffix (const String& fileName, const String& suffix);

/** An index from 0 to count - 1, uniform: the engine's draws that would
    favour the low indices are rejected. */
int uniformIndex (std::minstd_rand& engine, int count);

} // namespace juce::vorn_gui
