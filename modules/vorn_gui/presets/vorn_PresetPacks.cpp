/*
 * Imports a zip archive of presets into a new folder below the presets folder, and builds such an
 * archive from a list of preset files. importPack checks the presets folder and the archive, then
 * makes a uniquely named target folder. extractPresets then walks every entry, filters it by name,
 * path, size and the isPreset check, and writes what passes; readEntry caps each read. On a
 * stopping error or an empty result, importPack removes the folder again. createPack reads and
 * checks each preset, adds it to an in-memory archive, and writes that archive to disk in one call
 * at the end.
 */
namespace juce::vorn_gui::preset_packs
{

bool isSafeEntryName (const String& name, const String& presetExtension, int maxFolderDepth)
{
    // The archive's name bytes, taken as they stand: the framework's string
    // functions must not see names that are not well-formed UTF-8.
    if (! isWellFormedUtf8 (name.toRawUTF8(), std::strlen (name.toRawUTF8())))
        return false;

    // Rejects absolute names, backslashes, drive colons and embedded NUL characters before the
    // name is split.
    if (name.isEmpty() || name.startsWithChar ('/') || name.containsAnyOf ("\\:") || name.containsChar (0))
        return false;

    const auto parts = StringArray::fromTokens (name, "/", {});

    // The parts are the folders plus the file name: with maxFolderDepth 2, "a/b/x" followed by the
    // suffix is 3 parts and passes, while "a/b/c/x" is 4 parts and fails.
    if (parts.size() > maxFolderDepth + 1)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == ".." || File::createLegalFileName (part) != part)
            return false;

    return hasSuffix (parts[parts.size() - 1], presetExtension);
}

namespace
{
/** The entry's bytes, or nothing when it holds more than `maxBytes`
    (whatever its header claims). */
std::optional<MemoryBlock> readEntry (ZipFile& zip, int index, int64 maxBytes)
{
    std::unique_ptr<InputStream> stream (zip.createStreamForEntry (index));

    if (stream == nullptr)
        return {};

    MemoryBlock bytes;
    // Asking for one byte more than allowed tells an oversize entry apart from one exactly at the
    // limit: with maxBytes 100, a read of 101 bytes is refused.
    const auto read = stream->readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((int64) read > maxBytes)
        return {};

    return bytes;
}

/** Writes the archive's acceptable presets below `target`; the number
    written, or an error that stops the import. */
Result extractPresets (ZipFile& zip, const File& target, const String& presetExtension, const PresetCheck& isPreset, const Limits& limits,
                       int& written)
{
    // Sums the bytes actually read from accepted presets, not the header sizes.
    int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        // Entries ending in '/' are folders, so they are skipped. The header size is checked here
        // only to skip decompressing an entry that already declares itself too big; readEntry
        // enforces the real size.
        if (entry == nullptr || entry->isSymbolicLink || entry->filename.endsWithChar ('/')
            || ! isSafeEntryName (entry->filename, presetExtension, limits.maxFolderDepth)
            || entry->uncompressedSize > limits.maxEntryBytes)
            continue;

        const auto destination = target.getChildFile (entry->filename);

        // A second guard on the resolved path, after the name check, so nothing lands outside
        // target.
        if (! destination.isAChildOf (target))
            continue;

        auto bytes = readEntry (zip, i, limits.maxEntryBytes);

        // isPreset may replace the bytes, so what is counted and written below is what it leaves.
        if (! bytes.has_value() || ! isPreset (*bytes))
            continue;

        // Counted as read, whatever the headers claim.
        total += (int64) bytes->getSize();

        // Exceeding the total stops the whole import rather than skipping the entry, and
        // importPack then deletes the folder.
        if (total > limits.maxTotalBytes)
            return Result::fail ("its presets add up to more than " + sizeText (limits.maxTotalBytes));

        // Creates nested folders as needed; a parent that is a symbolic link is skipped so that no
        // write passes through it.
        if (! destination.getParentDirectory().createDirectory() || destination.getParentDirectory().isSymbolicLink())
            continue;

        if (const auto result = replaceWholeFile (destination, bytes->getData(), bytes->getSize()); result.failed())
            return result;

        ++written;
    }

    return Result::ok();
}
} // namespace

Result importPack (const File& archive, const File& presetsFolder, const String& presetExtension, const PresetCheck& isPreset,
                   File& imported, const Limits& limits)
{
    // Cleared first, so every failure return leaves it empty.
    imported = File();

    // A linked presets folder is written through its real folder, and every
    // file written must lie below that.
    const auto realPresets = realFolderOf (presetsFolder);

    if (presetsFolder == File() || ! realPresets.isDirectory())
        return Result::fail ("the presets folder is missing");

    if (! archive.existsAsFile())
        return Result::fail ("the file is gone");

    // The folder name comes from the archive's name without extension: "My Pack.zip" gives "My
    // Pack". An empty name or a leading '.' is refused.
    const auto name = File::createLegalFileName (archive.getFileNameWithoutExtension()).trim();

    if (name.isEmpty() || name.startsWithChar ('.'))
        return Result::fail ("its name cannot be a folder's name");

    ZipFile zip (archive);

    // Zero entries means the file is empty or could not be read as a zip.
    if (zip.getNumEntries() <= 0)
        return Result::fail ("not a preset pack");

    // Refused before any folder is created, so nothing needs cleaning up.
    if (zip.getNumEntries() > limits.maxEntries)
        return Result::fail ("it holds more than " + String (limits.maxEntries) + " entries");

    // Numbers go in brackets when the name is taken: if "My Pack" exists, the new folder is "My
    // Pack (2)".
    const auto target = realPresets.getNonexistentChildFile (name, {}, true);

    // Checked after creation, so the containment test sees the folder that really exists.
    if (! target.createDirectory() || target.isSymbolicLink() || ! target.isAChildOf (realPresets))
        return Result::fail (whyNotWritable (target));

    int written = 0;
    auto result = extractPresets (zip, target, presetExtension, isPreset, limits, written);

    // An archive that passed every check but wrote nothing still counts as a failed import.
    if (result.wasOk() && written == 0)
        result = Result::fail ("it holds no presets of this plug-in");

    if (result.failed())
    {
        // Links are not followed while deleting, and this also removes files already written
        // before a stopping error.
        target.deleteRecursively (false);
        return result;
    }

    // Reported below the presets folder as passed in, not its real folder, so a linked path stays
    // as the caller knows it.
    imported = presetsFolder.getChildFile (target.getFileName());
    return Result::ok();
}

Result createPack (const std::vector<PresetManager::PackEntry>& presets, const File& target, const String& packExtension,
                   const PresetCheck& isPreset)
{
    if (target == File() || target.isDirectory())
        return Result::fail ("a folder has that name");

    ZipFile::Builder builder;
    int added = 0;

    for (const auto& preset : presets)
    {
        MemoryBlock bytes;

        // A preset that cannot be read fails the whole pack, whereas one that isPreset refuses is
        // only left out.
        if (const auto read = readWholeFile (preset.file, bytes, PresetManager::maxPresetFileBytes); read.failed())
            return Result::fail (quoted (preset.file.getFileName()) + ": " + read.getErrorMessage());

        if (! isPreset (bytes))
            continue;

        // The builder takes ownership of the stream. Each entry is stored under preset.name at
        // compression level 5 and keeps the file's modification time.
        builder.addEntry (new MemoryInputStream (std::move (bytes)), 5, preset.name, preset.file.getLastModificationTime());
        ++added;
    }

    if (added == 0)
        return Result::fail ("the folder holds no presets");

    // A target without the pack extension gets it: "Bass" becomes "Bass" plus packExtension.
    auto packFile = target.hasFileExtension (packExtension) ? target : target.withFileExtension (packExtension);

    // The user agreed to replace the file they chose, if anything, not one
    // that takes that name only with the suffix: such a pack is kept.
    if (packFile != target && packFile.exists())
        packFile = packFile.getNonexistentSibling();

    // The archive is built wholly in memory, so a failed build leaves nothing on disk.
    MemoryOutputStream archive;

    if (! builder.writeToStream (archive, nullptr))
        return Result::fail ("the pack could not be written");

    return replaceWholeFile (packFile, archive.getData(), archive.getDataSize());
}

} // namespace juce::vorn_gui::preset_packs
