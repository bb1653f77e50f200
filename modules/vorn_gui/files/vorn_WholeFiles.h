#pragma once

namespace juce::vorn_gui
{

/** Reads a whole file into `destination`, refusing before reading one that
    holds more than `maxBytes`. The error says why in a few words ("the file
    is gone", "the file is larger than 1 MiB", ...), for a message to the
    user. */
Result readWholeFile (const File& file, MemoryBlock& destination, int64 maxBytes);

/** Replaces the content of `target` (made when missing) with the bytes,
    through a temporary file with a short name in the same folder that is
    renamed over the target only once it is complete: the target is either
    as it was or whole, and any name the file system takes for the target
    can be written. A link is followed (the file it points to is replaced,
    the link stays), a replaced file keeps its permissions, and a file
    marked read-only is refused. The error says why in a few words. */
Result replaceWholeFile (const File& target, const void* data, size_t numBytes);

/** A few words on why a file cannot be written at `target`: the folder or
    file is read-only, the name is too long, ... */
String whyNotWritable (const File& target);

/** The folder or file a link points at, followed through chains of
    links; the folder or file itself when it is no link. */
File realFolderOf (const File& folder);

/** "1 MiB", "64 MiB", "512 KiB": a byte count as users read it. */
String sizeText (int64 bytes);

} // namespace juce::vorn_gui
