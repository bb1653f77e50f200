#pragma once

namespace juce::vorn_gui
{

/** Creates a folder and its missing parents, trying `attempts` times with
    `waitMs` between tries; an existing folder counts as success. */
bool createDirectory (File folder, int attempts, int waitMs);

/** The same for an empty file; an existing file is left as it is. */
bool createFile (File file, int attempts, int waitMs);

/** Holder of the plug-in's data folder and its "Presets" folder, found or
    created once per processor instance, and of what the online notices
    leave for the editor.

    The data folder (the product's, "/Maker/Product_v1-1") lies below the
    first base location that has it, or else below the first where it can
    be created.
    On Linux the bases are the user's own folders only: the XDG data folder,
    the configuration folder, the documents folder and the home folder. On
    macOS they are `possibleRootLocations`, system-wide ones first. The
    product's environment variable, when set, is the only base: tests and
    tools use it to keep away from the user's folders. */
class FileServerManager
{
public:
    /** Supplies the shift count of the preset file format. */
    class KeyMaker
    {
    public:
        virtual int create_BIT_SHIFT() const = 0;

    protected:
        ~KeyMaker() = default;
    };

    /** What a reply of the maker's web service may carry for the editor's
        notice line. */
    struct Notification
    {
        bool present = false;
        String link, text, hint;
    };

    /** Where a product keeps its data: the folder below a base location,
        and the environment variable that, when set, is the only base. */
    struct Place
    {
        String folderName;   // "/Maker/Product_v1-1"
        String rootVariable; // "PRODUCT_DATA_ROOT"
    };

    static const Array<File::SpecialLocationType> possibleRootLocations;

    /** Resolves the folders from the platform's base locations. */
    explicit FileServerManager (const Place& place);

    /** Resolves the folders from the given base locations, in this order. */
    FileServerManager (const Place& place, const Array<File>& baseLocations);

    /** The base locations for this platform, in order of preference, or
        the one that `rootVariable` names when it is set. */
    static Array<File> defaultBaseLocations (const String& rootVariable);

    void _specifyFilesFromRootDir (const String& rootPath);

    File dataFolder;
    File presetsFolder;

    /** Why the presets folder cannot be used, in a few words for the
        editor's notice line; empty when it can. */
    String presetsProblem;

    /** The online notices, as the editor reads them: whether the maker's
        reply has been processed, and the notice it carried, if any. This
        build asks no server, so there is never a notice and the reply
        counts as processed from the start; the editor's notice thread then
        ends after its first look. */
    std::atomic<bool> replyProcessed { true };
    Notification notification;

private:
    void resolve (const String& folderName, const Array<File>& baseLocations);

    /** Why `presets` cannot hold presets, or nothing. */
    static String whyUnusable (const File& presets);
};

} // namespace juce::vorn_gui
