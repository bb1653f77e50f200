namespace juce::vorn_gui
{

File realFolderOf (const File& folder)
{
    auto real = folder;

    for (int hops = 0; hops < 16 && real.isSymbolicLink(); ++hops)
        real = real.getLinkedTarget();

    return real;
}

String sizeText (int64 bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return String (bytes >> 20) + " MiB";

    if (bytes >= 1024 && bytes % 1024 == 0)
        return String (bytes >> 10) + " KiB";

    return String (bytes) + " bytes";
}

Result readWholeFile (const File& file, MemoryBlock& destination, int64 maxBytes)
{
    if (! file.existsAsFile())
        return Result::fail ("the file is gone");

    if (file.getSize() > maxBytes)
        return Result::fail ("the file is larger than " + sizeText (maxBytes));

    FileInputStream in (file);

    if (! in.openedOk())
        return Result::fail ("the file could not be read");

    // The size may have grown since it was asked: never more than the limit.
    MemoryBlock bytes;
    const auto read = in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((int64) read > maxBytes)
        return Result::fail ("the file is larger than " + sizeText (maxBytes));

    if (in.getStatus().failed())
        return Result::fail ("the file could not be read");

    destination = std::move (bytes);
    return Result::ok();
}

namespace
{
/** Whether an existing file is marked read-only: no one may write it. The
    mode is read rather than asked of the system, which lets its owner's
    administrator write anything. */
bool isMarkedReadOnly (const File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && (info.st_mode & 0222) == 0;
}
} // namespace

String whyNotWritable (const File& target)
{
    const auto real = realFolderOf (target);
    const auto folder = real.getParentDirectory();

    if (! folder.isDirectory())
        return "the folder is gone";

    if (real.isDirectory())
        return "a folder has that name";

    // The file system's limit on one name is 255 bytes on the systems the
    // plug-in runs on.
    if (std::strlen (real.getFileName().toRawUTF8()) > 255)
        return "the name is too long";

    if (isMarkedReadOnly (real) || (real.existsAsFile() && ! real.hasWriteAccess()))
        return "the file is read-only";

    if (! folder.hasWriteAccess())
        return "the folder is read-only";

    return "the file could not be written";
}

Result replaceWholeFile (const File& target, const void* data, size_t numBytes)
{
    // Through a link, the file it points to is replaced and the link stays.
    const auto real = realFolderOf (target);
    const auto folder = real.getParentDirectory();

    if (real.getFullPathName().isEmpty() || real.isDirectory() || ! folder.isDirectory() || isMarkedReadOnly (real))
        return Result::fail (whyNotWritable (target));

    // A short name of its own: the target's name with a suffix could pass
    // the file system's limit on names that the target itself keeps to.
    File temporary;

    for (int attempt = 0; attempt < 8 && (temporary == File() || temporary.exists()); ++attempt)
        temporary = folder.getChildFile (".tmp-" + String::toHexString (Random::getSystemRandom().nextInt()));

    if (temporary.exists())
        return Result::fail ("the file could not be written");

    bool complete = false;

    {
        FileOutputStream out (temporary, 8192);

        if (out.openedOk())
        {
            const bool written = out.write (data, numBytes);
            out.flush();
            complete = written && out.getStatus().wasOk();
        }
    }

    // The replaced file keeps the permissions its owner gave it.
    struct stat info;
    if (complete && ::stat (real.getFullPathName().toRawUTF8(), &info) == 0)
        complete = ::chmod (temporary.getFullPathName().toRawUTF8(), info.st_mode & 07777) == 0;

    // Renamed over the target in one step: the target is never missing.
    if (complete && temporary.replaceFileIn (real))
        return Result::ok();

    temporary.deleteFile();
    return Result::fail (whyNotWritable (target));
}

} // namespace juce::vorn_gui
