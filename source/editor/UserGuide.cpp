/*
 * Puts the embedded HTML guide on disk as a file in the given data folder and gives that file's
 * address as a URL. `writeInto` leaves an identical file untouched and otherwise writes through a
 * temporary file.
 */
#include "UserGuide.h"
#include "../EmbeddedResources.h"

namespace user_guide
{
juce::File fileIn (const juce::File& dataFolder)
{
    return dataFolder.getChildFile ("Palimpsester User Guide.html");
}

juce::URL address (const juce::File& dataFolder)
{
    return juce::URL (fileIn (dataFolder));
}

bool writeInto (const juce::File& dataFolder)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("UserGuide_html", size);
    const auto target = fileIn (dataFolder);

    // Fails without writing when the resource is missing or empty, or when the folder does not
    // exist.
    if (data == nullptr || size <= 0 || ! dataFolder.isDirectory())
        return false;

    juce::MemoryBlock present;

    if (target.existsAsFile() && target.loadFileAsData (present) && present.matches (data, (size_t) size))
        return true;

    juce::TemporaryFile temporary (target);

    // The data goes to a temporary file first, so a failed write leaves any earlier guide in
    // place.
    return temporary.getFile().replaceWithData (data, (size_t) size) && temporary.overwriteTargetFileWithTemporary();
}
} // namespace user_guide
