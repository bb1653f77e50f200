/*
 * Builds the plug-in's identity strings from the build's definitions alone; the instance,
 * versioned and data folder names are all derived from the name and version.
 */
#include "ProductIdentity.h"

namespace product_identity
{
juce::String maker()
{
    return JucePlugin_Manufacturer;
}
juce::String name()
{
    return JucePlugin_Name;
}
juce::String version()
{
    return JucePlugin_VersionString;
}

juce::String instanceName()
{
    const auto parts = juce::StringArray::fromTokens (version(), ".", "");
    // Keeps only the major and minor parts: version "1.1.3" splits into "1", "1", "3" and gives
    // the name plus "_v1-1".
    return name() + "_v" + parts[0] + "-" + parts[1];
}

juce::String versionedName()
{
    return name() + "_v" + version().replaceCharacter ('.', '-');
}

juce::String dataFolderName()
{
    return "/" + maker() + "/" + instanceName();
}

juce::vorn_gui::FileServerManager::Place dataFolderPlace()
{
    return { dataFolderName(), dataRootVariable };
}
} // namespace product_identity
