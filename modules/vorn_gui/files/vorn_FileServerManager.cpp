/*
 * Finds or creates the plug-in's data folder and the Presets folder inside it, from an ordered
 * list of base locations, and records in presetsProblem why presets cannot be kept. Both
 * constructors end in resolve. It first looks for an existing data folder under every base, then
 * tries to create one under each base in turn, and otherwise fails with a message about the first
 * base. defaultBaseLocations builds the list, either from the environment variable alone or per
 * platform. createDirectory and createFile wrap one test-or-make step in a retry loop that stops
 * early when the calling thread is asked to exit.
 */
namespace juce::vorn_gui
{
namespace
{
/** Retries `attempt` until it succeeds, waiting between tries; gives up
    early when the calling framework thread is asked to stop. */
template <typename Attempt>
bool withRetries (int attempts, int waitMs, Attempt&& attempt)
{
    // With attempts of zero or less the step never runs and the result is false.
    for (int i = 0; i < attempts; ++i)
    {
        if (attempt())
            return true;

        if (Thread::currentThreadShouldExit())
            return false;

        // The wait also follows the last failed try, so 3 attempts at 100 ms take three tries and
        // about 300 ms of waiting.
        if (waitMs > 0)
            Thread::sleep (waitMs);
    }

    return false;
}
} // namespace

bool createDirectory (File folder, int attempts, int waitMs)
{
    return withRetries (attempts, waitMs, [&] { return folder.isDirectory() || folder.createDirectory().wasOk(); });
}

bool createFile (File file, int attempts, int waitMs)
{
    // A path that exists but is not a file, such as a folder, fails on every try and is never
    // replaced.
    return withRetries (attempts, waitMs, [&] { return file.existsAsFile() || (! file.exists() && file.create().wasOk()); });
}

const Array<File::SpecialLocationType> FileServerManager::possibleRootLocations {
    File::globalApplicationsDirectory,  File::commonApplicationDataDirectory, File::commonDocumentsDirectory,
    File::userApplicationDataDirectory, File::userDocumentsDirectory,         File::userHomeDirectory
};

FileServerManager::FileServerManager (const Place& place) : FileServerManager (place, defaultBaseLocations (place.rootVariable)) {}

FileServerManager::FileServerManager (const Place& place, const Array<File>& baseLocations)
{
    resolve (place.folderName, baseLocations);
}

Array<File> FileServerManager::defaultBaseLocations (const String& rootVariable)
{
    const auto overridden = SystemStats::getEnvironmentVariable (rootVariable, {});

    // An empty value counts as unset and falls through to the platform's list.
    if (overridden.isNotEmpty())
        return { File (overridden) };

    Array<File> bases;

#if JUCE_LINUX || JUCE_BSD
    // The framework maps the first system-wide locations to /usr and /opt
    // here: only the user's own folders are candidates.
    const auto dataHome = SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // A relative XDG_DATA_HOME is ignored, and ~/.local/share is used instead.
    bases.add (File::isAbsolutePath (dataHome) ? File (dataHome)
                                               : File::getSpecialLocation (File::userHomeDirectory).getChildFile (".local/share"));
    bases.add (File::getSpecialLocation (File::userApplicationDataDirectory));
    bases.add (File::getSpecialLocation (File::userDocumentsDirectory));
    bases.add (File::getSpecialLocation (File::userHomeDirectory));
#else
    for (auto location : possibleRootLocations)
        bases.add (File::getSpecialLocation (location));
#endif

    return bases;
}

void FileServerManager::_specifyFilesFromRootDir (const String& rootPath)
{
    // The path is joined by text with a forward slash, not by getChildFile.
    presetsFolder = File (rootPath + "/Presets");
}

void FileServerManager::resolve (const String& folderName, const Array<File>& baseLocations)
{
    // One attempt each, no waiting: this runs while the host builds the
    // plug-in, on its message thread, and a folder that cannot be made now
    // will not be made a moment later either.
    auto candidate = [&folderName] (const File& base) { return File (base.getFullPathName() + folderName); };

    for (const auto& base : baseLocations)
    {
        // Any existing folder wins over creating one in an earlier base. With bases A and B and
        // the folder only in B, B is used even when A is writable.
        if (candidate (base).isDirectory())
        {
            dataFolder = candidate (base);
            _specifyFilesFromRootDir (dataFolder.getFullPathName());

            // The result of the creation is not checked here, because whyUnusable reports what is
            // wrong with the folder afterwards.
            if (! presetsFolder.isDirectory())
                createDirectory (presetsFolder, 1, 0);

            presetsProblem = whyUnusable (presetsFolder);
            return;
        }
    }

    for (const auto& base : baseLocations)
    {
        // Each base is tried once in order, and the first where the folder can be made is kept;
        // the folders made on the way stay.
        if (createDirectory (candidate (base), 1, 0))
        {
            dataFolder = candidate (base);
            _specifyFilesFromRootDir (dataFolder.getFullPathName());
            createDirectory (presetsFolder, 1, 0);
            presetsProblem = whyUnusable (presetsFolder);
            return;
        }
    }

    // Only the first base is reported, with whyNotWritable's reason for the data folder under it.
    presetsProblem = baseLocations.isEmpty() ? String ("no place for the data folder is known")
                                             : "the data folder cannot be made in " + baseLocations.getFirst().getFullPathName() + " ("
                                                   + whyNotWritable (candidate (baseLocations.getFirst())) + ")";
}

String FileServerManager::whyUnusable (const File& presets)
{
    // An empty string means the folder exists and can be written.
    if (presets.isDirectory())
        return presets.hasWriteAccess() ? String() : presets.getFullPathName() + " is read-only";

    if (presets.exists())
        return presets.getFullPathName() + " is a file, not a folder";

    return presets.getFullPathName() + " cannot be made (" + whyNotWritable (presets) + ")";
}

} // namespace juce::vorn_gui
