/*
 * Implements the preset library: user preset files found by scanning the presets folder and
 * factory presets registered from memory share one id counter starting at 10. Their entries live
 * in maps that are never erased, so the category trees can hold plain pointers into them. Scanning
 * builds PresetCategory trees sorted naturally by title, and walks, random picks and the
 * selector's menu read these trees under the library's re-entrant lock. Loading copies a preset's
 * source out under the lock and hands the bytes to the PresetLoader without it. Only on success
 * does it record the id as selected and loaded, clear the modified flag and tell the loader, and
 * loadedPresetRecord and restoreLoadedPreset carry that choice through the state document.
 */
namespace juce::vorn_gui
{
namespace
{
/** The minimal standard generator's seed from the system's random device. */
std::minstd_rand::result_type seedFromRandomDevice()
{
    // The system's random device file is read first; if it cannot be opened or gives fewer than
    // four bytes, std::random_device supplies the value instead.
    uint32 value = 0;
    FileInputStream device (File ("/dev/urandom"));

    if (! (device.openedOk() && device.read (&value, sizeof (value)) == (int) sizeof (value)))
        value = (uint32) std::random_device {}();

    // The engine's modulus is 2147483647, so the remainder lands in 0..2147483646, and a zero is
    // replaced by 1, giving a seed in the engine's nonzero state range.
    const auto seed = value % 2147483647u;
    return seed == 0 ? 1u : seed;
}

String extensionFor (const String& formatName)
{
    // "PL11" and ".pl11" both give ".pl11"; the pack suffix is built from this result, as
    // ".pl11_pack".
    const auto lower = formatName.toLowerCase();
    return lower.startsWithChar ('.') ? lower : "." + lower;
}

/** Names as people sort them: case ignored, "Pad 2" before "Pad 10"; the
    exact text decides between names that compare equal so. */
bool comesBefore (const String& a, const String& b)
{
    const auto natural = a.compareNatural (b, false);
    // compareNatural ignores case, so "pad" and "Pad" tie there; the case-sensitive compare then
    // breaks the tie, giving the strict order std::sort needs.
    return natural != 0 ? natural < 0 : a.compare (b) < 0;
}
} // namespace

int uniformIndex (std::minstd_rand& engine, int count)
{
    // minstd_rand draws 1..2147483646, a span of 2147483646 values. For count 10 the remainder is
    // 6, so accepted is 2147483640, and the six top draws, which would give indices 0..5 one extra
    // hit each, are drawn again.
    jassert (count > 0);
    using Draw = std::minstd_rand::result_type;
    const auto span = (Draw) (std::minstd_rand::max() - std::minstd_rand::min() + 1);
    const auto n = (Draw) count;
    const auto accepted = span - span % n;

    for (;;)
    {
        const auto draw = (Draw) (engine() - std::minstd_rand::min());

        if (draw < accepted)
            return (int) (draw % n);
    }
}

//==============================================================================
String PresetManager::Preset::titleFromFilename (const File& file)
{
    // Everything from the last dot on goes, also for names that start with it.
    const auto name = file.getFileName();
    // Everything before the last dot: "soft_pad.pl11" gives "soft pad" and, below, "Soft pad"; a
    // bare ".pl11" gives an empty title, which stays empty.
    auto title =
        name.substring (0, name.lastIndexOfChar ('.') >= 0 ? name.lastIndexOfChar ('.') : name.length()).replaceCharacter ('_', ' ');

    if (title.isNotEmpty())
        title = title.substring (0, 1).toUpperCase() + title.substring (1);

    return title;
}

void PresetManager::PresetCategory::scan (int depth)
{
    // Only the lists are cleared: the Preset entries stay in the library's maps, and
    // addPresetLocked hands back the old id for a file it already knows, so a rescan keeps ids.
    presets.clear();
    subCategories.clear();

    auto files = folder.findChildFiles (File::findFiles, false, "*");
    files.removeIf ([this] (const File& file) { return ! manager->hasPresetSuffix (file); });
    std::sort (files.begin(), files.end(), [] (const File& a, const File& b) {
        const auto titleA = Preset::titleFromFilename (a), titleB = Preset::titleFromFilename (b);
        // Titles are compared first, so "Pad_2" and "Pad 2" sit together; equal titles fall back
        // to the file names for a fixed order.
        return titleA != titleB ? comesBefore (titleA, titleB) : comesBefore (a.getFileName(), b.getFileName());
    });

    for (const auto& file : files)
        presets.add (&manager->userPresets[manager->addPresetLocked (file)]);

    // The root is depth 0; a folder at maxFolderDepth (3) still lists its files but none of its
    // folders.
    if (depth >= maxFolderDepth)
        return;

    auto folders = folder.findChildFiles (File::findDirectories, false);
    std::sort (folders.begin(), folders.end(),
               [] (const File& a, const File& b) { return comesBefore (a.getFileName(), b.getFileName()); });

    for (const auto& child : folders)
    {
        // addCategory returns the entry of a folder it already knows; the scan on the next lines
        // then rebuilds that entry's lists, so files added since are picked up.
        auto* category = manager->addCategory (child, depth + 1);
        subCategories.add (category);
        category->scan (depth + 1);
    }
}

void PresetManager::PresetCategory::addToMenu (PopupMenu& menu, StringArray& usedNames) const
{
    for (const auto* preset : presets)
    {
        // Entries outlive their files; those whose file is gone are left out of the menu.
        if (preset->file.getFullPathName().isEmpty() || ! preset->file.existsAsFile())
            continue;

        auto text = preset->title;
        // A text already in the menu, from either tree and matched ignoring case, gets a number: a
        // second "Pad" becomes "Pad (2)", a third "Pad (3)".
        for (int n = 2; usedNames.contains (text, true); ++n)
            text = preset->title + " (" + String (n) + ")";

        menu.addItem (preset->id, text, true, false);
        usedNames.add (text);
    }

    for (const auto* category : subCategories)
    {
        PopupMenu subMenu;
        category->addToMenu (subMenu, usedNames);
        menu.addSubMenu (category->title, subMenu);
    }
}

void PresetManager::PresetCategory::collect (Array<const Preset*>& into) const
{
    // Depth first, each category's own presets before those of its sub-folders, the order the menu
    // shows; walkOrder, userListing and packEntriesOf all read this order.
    for (const auto* preset : presets)
        into.add (preset);

    for (const auto* category : subCategories)
        category->collect (into);
}

void PresetManager::FactoryPresetCategory::addToMenu (PopupMenu& menu, StringArray& usedNames) const
{
    for (const auto* preset : presets)
    {
        // Factory names go in unnumbered, but they are recorded, so a user preset added afterwards
        // with the same text gets a number.
        menu.addItem (preset->id, preset->name, true, false);
        usedNames.add (preset->name);
    }

    for (const auto* category : subCategories)
    {
        PopupMenu subMenu;
        category->addToMenu (subMenu, usedNames);
        // Only the last part of the category's path names the sub-menu: "Guitar//Dirty" shows as
        // "Dirty".
        menu.addSubMenu (category->name.fromLastOccurrenceOf ("//", false, false), subMenu);
    }
}

void PresetManager::FactoryPresetCategory::collect (Array<const FactoryPreset*>& into) const
{
    for (const auto* preset : presets)
        into.add (preset);

    for (const auto* category : subCategories)
        category->collect (into);
}

//==============================================================================
PresetManager::PresetManager (PresetLoader* loaderToUse, const File& presetsFolder, const String& formatName,
                              const FactoryRegistrar& registerFactoryPresets)
    : fileExtension (extensionFor (formatName)), packExtension (fileExtension + "_pack"), loader (loaderToUse),
      randomEngine (seedFromRandomDevice())
{
    // The lock is held through the whole construction; the registrar's calls to _addFactoryPreset
    // and storeFactoryCategory take it again, which the re-entrant CriticalSection allows.
    const ScopedLock hold (lock);

    // User presets are scanned before the factory tree is registered, so they take the first ids
    // from nextId.
    if (presetsFolder.isDirectory())
        userRoot = addCategory (presetsFolder, 0);

    if (registerFactoryPresets)
        registerFactoryPresets (*this);

    // After this, userRoot is never null: for an existing folder the category scanned above is
    // returned unchanged, and a missing folder gives a category with empty lists.
    userRoot = addCategory (presetsFolder, 0);
}

PresetManager::FactoryPreset* PresetManager::_addFactoryPreset (const String& name, const void* data, size_t numBytes)
{
    const ScopedLock hold (lock);
    // Factory and user presets draw from the same counter, so one id names one preset across both
    // maps.
    const auto id = nextId++;
    auto& preset = factoryPresets[id];
    preset.id = id;
    preset.name = name;
    preset.data = MemoryBlock (data, numBytes);
    return &preset;
}

PresetManager::FactoryPresetCategory* PresetManager::_addFactoryCategory (const String& name, const Array<FactoryPreset*>& presets)
{
    FactoryPresetCategory category;
    category.name = name;
    category.presets = presets;
    return storeFactoryCategory (std::move (category), false);
}

PresetManager::FactoryPresetCategory* PresetManager::_addFactoryCategory (const String& name,
                                                                          const Array<FactoryPresetCategory*>& subCategories, bool isRoot)
{
    FactoryPresetCategory category;
    category.name = name;
    category.subCategories = subCategories;
    return storeFactoryCategory (std::move (category), isRoot);
}

PresetManager::FactoryPresetCategory* PresetManager::storeFactoryCategory (FactoryPresetCategory category, bool isRoot)
{
    const ScopedLock hold (lock);
    category.manager = this;
    // Categories are keyed by full name; if that name is already stored, emplace keeps the first
    // entry and returns it, and the new category is dropped.
    auto* stored = &factoryCategories.emplace (category.name, std::move (category)).first->second;

    // Menus, listings and walks start from the category registered with isRoot; a later root
    // registration replaces an earlier one.
    if (isRoot)
        factoryRoot = stored;

    return stored;
}

//==============================================================================
File PresetManager::getPresetsFolder() const
{
    // userRoot is set once, during construction.
    return userRoot != nullptr ? userRoot->folder : File();
}

void PresetManager::rescan()
{
    const ScopedLock hold (lock);

    // Readers take the same lock, so none of them sees a half-rebuilt tree.
    if (userRoot != nullptr)
        userRoot->scan (0);
}

File PresetManager::libraryPathOf (const File& file) const
{
    const auto root = getPresetsFolder();

    if (root == File())
        return {};

    // isAChildOf counts descendants at any depth, so files in sub-folders pass here too.
    if (file.isAChildOf (root))
        return file;

    // When the presets folder is a link, a file reached through its target is rewritten to the
    // same relative path under the folder as listed, so both spellings map to one library entry.
    const auto real = realFolderOf (root);

    if (real != root && file.isAChildOf (real))
        return root.getChildFile (file.getRelativePathFrom (real));

    return {};
}

int PresetManager::addPreset (const File& file)
{
    const auto listed = libraryPathOf (file);

    // The path is mapped first, so the key in userPresetFiles is the listed path; a missing file,
    // a path outside the folder or a name without the suffix gives -1 without listing anything.
    if (listed == File() || ! listed.existsAsFile() || ! hasPresetSuffix (listed))
        return -1;

    const ScopedLock hold (lock);
    return addPresetLocked (listed);
}

String couldNot (const String& action, const String& name, const String& why)
{
    // With "Mine" and "not a preset file", this gives the header's example; quoted supplies the
    // marks around the name.
    return "Could not " + action + " " + quoted (name) + ": " + why + ".";
}

bool hasSuffix (const String& fileName, const String& suffix)
{
    // "Pad.PL11" is a preset as "Pad.pl11" is: names are told apart by
    // case, suffixes are not.
    return fileName.length() > suffix.length() && fileName.endsWithIgnoreCase (suffix);
}

bool PresetManager::hasPresetSuffix (const File& file) const
{
    return hasSuffix (file.getFileName(), fileExtension);
}

int PresetManager::addPresetLocked (const File& file)
{
    // A file already listed keeps its id and entry, so repeated scans and adds make no second
    // entry.
    if (auto* known = getPreset (file))
        return known->id;

    const auto id = nextId++;
    auto& preset = userPresets[id];
    preset.file = file;
    preset.title = Preset::titleFromFilename (file);
    preset.id = id;
    // The file index points into userPresets, whose entries do not move when the map grows.
    userPresetFiles[file] = &preset;
    return id;
}

PresetManager::PresetCategory* PresetManager::addCategory (const File& folder, int depth)
{
    const auto found = userCategories.find (folder);

    // An existing entry is reused only while its folder is still a directory.
    if (found != userCategories.end() && folder.isDirectory())
        return &found->second;

    PresetCategory category;
    category.folder = folder;
    category.title = Preset::titleFromFilename (folder);
    category.manager = this;
    // The category is scanned before it is stored: the scan adds the sub-folders to userCategories
    // first, and the pointers it collects stay valid because map nodes do not move.
    category.scan (depth);

    return &userCategories.emplace (folder, std::move (category)).first->second;
}

PresetManager::Preset* PresetManager::getPreset (const File& file) const
{
    const auto found = userPresetFiles.find (file);
    // An entry whose file is gone is treated as unknown, though it stays in the map.
    return found != userPresetFiles.end() && file.existsAsFile() ? found->second : nullptr;
}

int PresetManager::getPresetId (const File& file) const
{
    const ScopedLock hold (lock);
    const auto* preset = getPreset (libraryPathOf (file));
    return preset != nullptr ? preset->id : -1;
}

bool PresetManager::isListedFolder (const File& folder) const
{
    const ScopedLock hold (lock);
    // The presets folder itself is compared as given; any other folder is mapped through
    // libraryPathOf, so a folder reached through the link's target also counts.
    const auto listed = folder == getPresetsFolder() ? folder : libraryPathOf (folder);
    return folder.isDirectory() && userCategories.count (listed) != 0;
}

std::optional<std::vector<PresetManager::PackEntry>> PresetManager::packEntriesOf (const File& folder) const
{
    const ScopedLock hold (lock);
    const auto listed = folder == getPresetsFolder() ? folder : libraryPathOf (folder);
    const auto found = userCategories.find (listed);

    // A folder that is not listed, or is no longer a directory, gives no value at all, unlike a
    // listed folder without presets, which gives an empty list.
    if (listed == File() || found == userCategories.end() || ! listed.isDirectory())
        return {};

    Array<const Preset*> presets;
    found->second.collect (presets);

    std::vector<PackEntry> entries;

    for (const auto* preset : presets)
    {
        // The archive name is the path below the chosen folder with forward slashes:
        // "Pads/Soft.pl11" for a preset in its Pads sub-folder.
        auto name = preset->file.getRelativePathFrom (listed).replaceCharacter ('\\', '/');
        entries.push_back ({ preset->file, name.isNotEmpty() ? name : preset->file.getFileName() });
    }

    return entries;
}

std::vector<PresetManager::Source> PresetManager::userListing() const
{
    const ScopedLock hold (lock);
    Array<const Preset*> presets;

    if (userRoot != nullptr)
        userRoot->collect (presets);

    std::vector<Source> listing;

    for (const auto* preset : presets)
        if (preset->file.existsAsFile())
            listing.push_back ({ preset->id, preset->title, preset->file, {}, false });

    return listing;
}

//==============================================================================
std::vector<PresetManager::FactoryListing> PresetManager::factoryListing() const
{
    const ScopedLock hold (lock);
    std::vector<FactoryListing> listing;

    // Each category lists its own presets; categories of categories list
    // none, so visiting the map's categories in tree order gives menu order.
    std::function<void (const FactoryPresetCategory&)> visit = [&] (const FactoryPresetCategory& category) {
        // Each entry carries the category's full stored name, such as "Guitar//Dirty", not the
        // last part the menu shows.
        for (const auto* preset : category.presets)
            listing.push_back ({ preset->id, preset->name, category.name });

        for (const auto* sub : category.subCategories)
            visit (*sub);
    };

    if (factoryRoot != nullptr)
        visit (*factoryRoot);

    return listing;
}

int PresetManager::factoryPresetIdNamed (const String& name) const
{
    const ScopedLock hold (lock);
    return factoryIdNamed (name);
}

int PresetManager::factoryIdNamed (const String& name) const
{
    // The exact name first: two names may differ in case alone.
    for (const auto& [id, preset] : factoryPresets)
        if (preset.name == name)
            return id;

    // A case-insensitive match counts only when no exact one exists; among several such matches
    // the lowest id wins, since the map iterates in id order.
    for (const auto& [id, preset] : factoryPresets)
        if (preset.name.equalsIgnoreCase (name))
            return id;

    return -1;
}

//==============================================================================
std::optional<PresetManager::Source> PresetManager::sourceOf (int id) const
{
    const ScopedLock hold (lock);

    // Factory ids are checked first; the bytes are copied out so the caller can work on them after
    // the lock is released.
    if (const auto factory = factoryPresets.find (id); factory != factoryPresets.end())
        return Source { id, factory->second.name, {}, factory->second.data, true };

    if (const auto user = userPresets.find (id); user != userPresets.end() && user->second.file.existsAsFile())
        return Source { id, user->second.title, user->second.file, {}, false };

    return {};
}

bool PresetManager::isAvailable (int id) const
{
    const ScopedLock hold (lock);
    return isAvailableLocked (id);
}

bool PresetManager::isAvailableLocked (int id) const
{
    if (factoryPresets.count (id) != 0)
        return true;

    const auto found = userPresets.find (id);
    return found != userPresets.end() && found->second.file.existsAsFile();
}

int PresetManager::getSelectedId() const
{
    const ScopedLock hold (lock);
    return selectedId;
}

int PresetManager::getLoadedId() const
{
    const ScopedLock hold (lock);
    // A file opened from outside has no id, so -1 is reported for it, as for nothing loaded.
    return externalLoaded ? -1 : loadedId;
}

String PresetManager::getLoadedTitle() const
{
    const ScopedLock hold (lock);

    if (externalLoaded && externalPreset != nullptr)
        return externalPreset->title;

    if (const auto user = userPresets.find (loadedId); user != userPresets.end())
    {
        const auto& preset = user->second;

        if (! preset.file.existsAsFile())
            return {};

        // A title that another preset has too is told apart by its folder,
        // as the menu tells them apart by number.
        const auto repeated = std::any_of (
                                  userPresets.begin(), userPresets.end(),
                                  [&preset] (const auto& other) {
            return other.first != preset.id && other.second.title.equalsIgnoreCase (preset.title) && other.second.file.existsAsFile();
                                  })
            || std::any_of (factoryPresets.begin(), factoryPresets.end(),
                            [&preset] (const auto& factory) { return factory.second.name.equalsIgnoreCase (preset.title); });

        // For example, "Soft pad" in the folder warm_pads, with another "Soft pad" elsewhere,
        // shows as "Soft pad (Warm pads)"; the folder's title is made the way a file's title is.
        return repeated ? preset.title + " (" + Preset::titleFromFilename (preset.file.getParentDirectory()) + ")" : preset.title;
    }

    if (const auto factory = factoryPresets.find (loadedId); factory != factoryPresets.end())
        return factory->second.name;

    return {};
}

File PresetManager::getSaveTarget() const
{
    const ScopedLock hold (lock);

    // A file opened from outside is never a Save target.
    if (externalLoaded)
        return {};

    const auto user = userPresets.find (loadedId);
    return user != userPresets.end() && user->second.file.existsAsFile() ? user->second.file : File();
}

void PresetManager::clearModifiedFlag()
{
    // tellDisplay is true, so the display drops its modified marker if the flag was set.
    if (loader != nullptr)
        loader->setPresetModified (false, true);
}

void PresetManager::markLoaded (int id)
{
    {
        const ScopedLock hold (lock);
        selectedId = id;
        loadedId = id;
        externalLoaded = false;
    }

    // The fields change under the lock, and the flag and the loader are told only after it is
    // released, since the library does not call out while holding it.
    clearModifiedFlag();
    tellLoaderOfTheChange();
}

void PresetManager::adoptFile (const File& file)
{
    // addPreset lists a file below the presets folder on first sight; only files outside it become
    // the external preset.
    if (const auto id = addPreset (file); id != -1)
    {
        markLoaded (id);
        return;
    }

    {
        const ScopedLock hold (lock);
        // setExternalPreset writes the same fields as markLoaded, so it runs with the lock held.
        setExternalPreset (file);
    }

    clearModifiedFlag();
    tellLoaderOfTheChange();
}

void PresetManager::setExternalPreset (const File& file)
{
    // The external preset lives outside userPresets with id -1, so listings, walks and menus,
    // which read the maps, do not include it.
    externalPreset = std::make_unique<Preset>();
    externalPreset->file = file;
    externalPreset->title = Preset::titleFromFilename (file);
    externalPreset->id = -1;
    externalLoaded = true;
    loadedId = -1;
}

void PresetManager::markNothingLoaded()
{
    {
        const ScopedLock hold (lock);
        // selectedId stays, so next and previous still start from the last choice; the modified
        // flag is not touched here.
        loadedId = -1;
        externalLoaded = false;
    }

    tellLoaderOfTheChange();
}

void PresetManager::tellLoaderOfTheChange()
{
    // When called from another thread, such as a host's state thread, the loader is not told.
    if (loader != nullptr && MessageManager::existsAndIsCurrentThread())
        loader->loadedPresetChanged();
}

Result PresetManager::loadPreset (int id)
{
    // sourceOf copies the preset's source under the lock; reading and loading below run without
    // the lock, since they call into the loader.
    const auto source = sourceOf (id);

    if (! source.has_value())
        return Result::fail ("Could not load the preset: its file is gone.");

    auto bytes = source->data; // a copy: loading unscrambles in place

    if (! source->isFactory)
        if (const auto read = readWholeFile (source->file, bytes, maxPresetFileBytes); read.failed())
            return Result::fail (couldNot ("load", source->title, read.getErrorMessage()));

    // Returning here, before markLoaded, leaves the selection, what is loaded and the modified
    // marker as they were.
    if (! loader->loadPresetState (bytes))
        return Result::fail (couldNot ("load", source->title, "not a preset file"));

    markLoaded (id);
    return Result::ok();
}

namespace
{
// Marks a factory preset's name in the state document's record, which is how restoreLoadedPreset
// tells it from a user preset's absolute path.
const String factoryRecordPrefix ("FactoryPreset:");
// This is the selection restoreLoadedPreset sets when the values belong to no preset; it is below
// 10, the first id nextId hands out, so it names no preset.
constexpr int newCommandId = 4;
} // namespace

String PresetManager::loadedPresetRecord() const
{
    const ScopedLock hold (lock);

    if (externalLoaded)
        return {};

    // Factory presets are recorded by name, such as "FactoryPreset:Warm", since their ids depend
    // on how many user files were scanned before them.
    if (const auto factory = factoryPresets.find (loadedId); factory != factoryPresets.end())
        return factoryRecordPrefix + factory->second.name;

    if (const auto user = userPresets.find (loadedId); user != userPresets.end() && user->second.file.existsAsFile())
        return user->second.file.getFullPathName();

    return {};
}

PresetManager::Restored PresetManager::restoreLoadedPreset (bool present, const String& record)
{
    // A document without a record leaves both the selection and what is loaded untouched.
    if (! present)
        return Restored::untouched;

    const ScopedLock hold (lock);

    if (record.startsWith (factoryRecordPrefix))
    {
        if (const auto id = factoryIdNamed (record.substring (factoryRecordPrefix.length())); id >= 0)
        {
            selectedId = loadedId = id;
            externalLoaded = false;
            return Restored::factory;
        }
    }
    else if (File::isAbsolutePath (record))
    {
        const File file (record);
        auto* preset = getPreset (file);

        // A file not yet known, such as one saved since the last scan, gets one rescan before it
        // is given up on.
        if (preset == nullptr && userRoot != nullptr)
        {
            userRoot->scan (0);
            preset = getPreset (file);
        }

        if (preset != nullptr)
        {
            selectedId = loadedId = preset->id;
            externalLoaded = false;
            return Restored::user;
        }
    }

    // A record of no preset, of a preset that is gone, or of a factory
    // preset this version does not have: the values are no preset's.
    if (record.isNotEmpty() && ! record.startsWith (factoryRecordPrefix))
        selectedId = newCommandId;

    // Empty records and unknown factory names keep the selection, while a gone user path or other
    // unmatched text moves it to newCommandId; either way nothing counts as loaded.
    loadedId = -1;
    externalLoaded = false;
    return Restored::nothingLoaded;
}

//==============================================================================
std::vector<int> PresetManager::walkOrder() const
{
    // idAfter calls this with the lock held; factory presets come first, then user presets, each
    // in collect's depth-first order.
    Array<const FactoryPreset*> factory;
    Array<const Preset*> user;

    if (factoryRoot != nullptr)
        factoryRoot->collect (factory);

    if (userRoot != nullptr)
        userRoot->collect (user);

    std::vector<int> order;

    for (const auto* preset : factory)
        order.push_back (preset->id);

    for (const auto* preset : user)
        order.push_back (preset->id);

    return order;
}

int PresetManager::selectionIdAfterInc (int step) const
{
    return idAfter (getSelectedId(), step);
}

int PresetManager::idAfter (int id, int step) const
{
    if (step == 0)
        return -1;

    const ScopedLock hold (lock);
    const auto order = walkOrder();
    const auto count = (int) order.size();

    if (count == 0)
        return -1;

    // at equals count when id is not in the order.
    const auto at = (int) (std::find (order.begin(), order.end(), id) - order.begin());
    const auto direction = step > 0 ? 1 : -1;
    // The double modulo keeps negative steps in range: with 5 entries, at 1 and step -3, (1 - 3) %
    // 5 is -2 and (-2 + 5) % 5 is 3. From there, unavailable entries are passed one at a time in
    // the step's direction, not by whole steps.
    auto n = at < count ? ((at + step) % count + count) % count : (step > 0 ? 0 : count - 1);

    // Each entry at most once: the walk ends even when none is available.
    for (int visited = 0; visited < count; ++visited, n = (n + direction + count) % count)
        if (order[(size_t) n] != id && isAvailableLocked (order[(size_t) n]))
            return order[(size_t) n];

    // Every entry was visited and none other than id was available.
    return -1;
}

std::vector<int> PresetManager::randomCandidates() const
{
    const ScopedLock hold (lock);
    // Ids below 10, the first id handed out, name no preset (newCommandId, -1), so such a
    // selection excludes nothing.
    const auto current = selectedId >= 10 ? selectedId : -1;
    std::vector<int> ids;

    for (const auto& [id, preset] : factoryPresets)
        if (id != current)
            ids.push_back (id);

    for (const auto& [id, preset] : userPresets)
        if (id != current && preset.file.existsAsFile())
            ids.push_back (id);

    return ids;
}

int PresetManager::pickRandomPreset()
{
    const auto ids = randomCandidates();

    // With fewer than two candidates there is nothing to choose between.
    if (ids.size() < 2)
        return -1;

    // The lock guards randomEngine, which every pick advances.
    const ScopedLock hold (lock);
    return ids[(size_t) uniformIndex (randomEngine, (int) ids.size())];
}

Result PresetManager::loadRandomPreset()
{
    auto ids = randomCandidates();

    // Fewer than two candidates is not a failure: nothing is loaded and the result is ok.
    if (ids.size() < 2)
        return Result::ok();

    // Picked uniformly among those that load: one that fails is dropped and
    // the pick made again among the rest.
    String firstFailure;

    while (! ids.empty())
    {
        // The lock is held only for the draw and is released before loadPreset, which calls into
        // the loader.
        const auto at = [this, &ids] {
            const ScopedLock hold (lock);
            return (size_t) uniformIndex (randomEngine, (int) ids.size());
        }();

        const auto loaded = loadPreset (ids[at]);

        if (loaded.wasOk())
            return loaded;

        if (firstFailure.isEmpty())
            firstFailure = loaded.getErrorMessage();

        // The failed id leaves the pool, so the loop makes at most as many tries as there were
        // candidates.
        ids.erase (ids.begin() + (std::ptrdiff_t) at);
    }

    // This is reached only when every candidate failed; the message is the first failure's.
    return Result::fail (firstFailure);
}

void PresetManager::addFactoryPresetsToMenu (PopupMenu& menu, StringArray& usedNames) const
{
    const ScopedLock hold (lock);

    if (factoryRoot != nullptr)
        factoryRoot->addToMenu (menu, usedNames);
}

void PresetManager::addUserPresetsToMenu (PopupMenu& menu, StringArray& usedNames) const
{
    // The whole tree is added under one lock, so a concurrent rescan cannot change it midway.
    const ScopedLock hold (lock);

    if (userRoot != nullptr)
        userRoot->addToMenu (menu, usedNames);
}

} // namespace juce::vorn_gui
