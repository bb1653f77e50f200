#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <stdlib.h>
#include <string>

/** A new folder in the system's temporary folder, made at once under a name
    that no other process can take at the same moment (mkdtemp), so that
    tests running side by side never share or delete each other's files.
    No file when it cannot be made. */
inline juce::File makeUniqueTemporaryFolder (const juce::String& prefix)
{
    auto pattern =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    return mkdtemp (pattern.data()) != nullptr ? juce::File (juce::String (pattern)) : juce::File();
}

/** A folder of the test's own, removed with its contents when the object
    goes. */
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix) : folder (makeUniqueTemporaryFolder (prefix))
    {
        // A test goes no further without its folder: a failure with a
        // message, not files written elsewhere.
        if (folder == juce::File())
            throw std::runtime_error ("cannot make a temporary folder for " + prefix.toStdString());
    }

    ~TemporaryFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    const juce::File folder;
};
