#pragma once

#include <juce_core/juce_core.h>

/** The user guide ships inside the plug-in as one self-contained HTML page
    and is written into the data folder when the user first opens it, so it
    reads offline and always matches the installed version. */
namespace user_guide
{
/** Where the guide lives in the data folder. */
juce::File fileIn (const juce::File& dataFolder);

/** The guide's address, as the link opens it. */
juce::URL address (const juce::File& dataFolder);

/** Writes the embedded guide unless the file already holds it, through a
    temporary file; false when it cannot be written. */
bool writeInto (const juce::File& dataFolder);
} // namespace user_guide
