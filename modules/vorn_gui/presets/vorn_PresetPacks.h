#pragma once

namespace juce::vorn_gui::preset_packs
{

/** What an import may hold before it is refused. Presets are a few
    kilobytes, so these are far above any real pack. The new folder is one
    level below the presets folder, so its entries may be one folder level
    less deep than the library lists. */
struct Limits
{
    int maxEntries = 1000;
    int64 maxEntryBytes = PresetManager::maxPresetFileBytes;
    int64 maxTotalBytes = 64 << 20;
    int maxFolderDepth = PresetManager::maxFolderDepth - 1;
};

/** Whether the bytes of a preset file are a preset of this plug-in; if so,
    they may be replaced by the bytes to store (without any loaded-preset
    record). The loader's `cleanPresetFile` in the plug-in. */
using PresetCheck = std::function<bool (MemoryBlock& presetFileBytes)>;

/** Whether an archive entry name may become a file below the import
    folder: well-formed UTF-8, relative, "/"-separated, at most
    `maxFolderDepth` folders deep, no empty, "." or ".." parts, no drive, no
    backslash, only names the file system takes as they are, and the preset
    suffix at the end. */
bool isSafeEntryName (const String& name, const String& presetExtension, int maxFolderDepth);

/** Unpacks the presets of `archive` into a new folder below
    `presetsFolder`, named from the archive (a folder of that name that the
    user has already is left alone: the new one gets a number). A linked
    presets folder is followed, and nothing is written outside its real
    folder. Only entries that `isPreset` accepts are written, as it leaves
    them; symbolic links, folders and entries whose names `isSafeEntryName`
    refuses are skipped. An archive with too many entries is refused whole,
    and one whose presets add up to more than allowed stops there: then, and
    whenever nothing was imported, no new folder is left behind. Each file
    is written through a temporary file. On success `imported` is the new
    folder; the error says why in a few words. */
Result importPack (const File& archive, const File& presetsFolder, const String& presetExtension, const PresetCheck& isPreset,
                   File& imported, const Limits& limits = {});

/** Writes the presets into a pack at `target` (given the pack suffix; when
    `target` lacks it and a file with it exists already, that file is kept
    and the pack gets a numbered name beside it), through a temporary file
    that replaces the target only when the archive is complete. Each
    preset's bytes are stored as `isPreset` leaves them; files it refuses
    are left out. Fails, leaving any earlier file at the target as it was,
    when a preset cannot be read or the archive cannot be written; the
    error says why in a few words. */
Result createPack (const std::vector<PresetManager::PackEntry>& presets, const File& target, const String& packExtension,
                   const PresetCheck& isPreset);

} // namespace juce::vorn_gui::preset_packs
