// The user guide that ships inside the plug-in: written into the data folder
// on first use, rewritten only when it differs, and true to the product.
#include "../support/TemporaryFolder.h"
#include <EmbeddedResources.h>
#include <PluginProcessor.h>
#include <editor/UserGuide.h>
#include <gtest/gtest.h>

namespace
{
juce::String embeddedGuide()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("UserGuide_html", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

TEST (UserGuide, IsWrittenOnFirstUseAndMendedWhenItDiffers)
{
    TemporaryFolder data ("user-guide");
    const auto file = user_guide::fileIn (data.folder);
    ASSERT_FALSE (file.exists());

    ASSERT_TRUE (user_guide::writeInto (data.folder));
    EXPECT_EQ (file.loadFileAsString(), embeddedGuide());
    EXPECT_TRUE (user_guide::address (data.folder).isLocalFile());
    EXPECT_EQ (user_guide::address (data.folder).getLocalFile(), file);

    // An older or damaged copy is replaced; nothing else is left beside it.
    file.replaceWithText ("stale");
    ASSERT_TRUE (user_guide::writeInto (data.folder));
    EXPECT_EQ (file.loadFileAsString(), embeddedGuide());
    EXPECT_EQ (data.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // No data folder: nothing is written anywhere.
    EXPECT_FALSE (user_guide::writeInto (data.folder.getChildFile ("missing")));
    EXPECT_FALSE (data.folder.getChildFile ("missing").exists());
}

TEST (UserGuide, StatesTheLatencyAndRangesThePlugInHas)
{
    const auto guide = embeddedGuide();
    ASSERT_TRUE (guide.startsWith ("<!DOCTYPE html>"));
    EXPECT_TRUE (guide.contains ("v" JucePlugin_VersionString));

    for (const auto rate : { 48000.0, 44100.0 })
    {
        PluginProcessor processor;
        processor.prepareToPlay (rate, 512);
        EXPECT_TRUE (guide.contains (juce::String (processor.getLatencySamples()) + " samples")) << rate;
    }

    PluginProcessor processor;
    EXPECT_TRUE (guide.contains (juce::String ((int) processor.presetManager.factoryListing().size()) + " factory presets"));

    for (const auto* id : { "1- N Segs", "1- Seg Size", "1- Seg Mix", "Tone" })
    {
        const auto& range = processor.tree.parameter (id)->getNormalisableRange();
        EXPECT_TRUE (guide.contains (juce::String ((int) range.start) + " to " + juce::String ((int) range.end))) << id;
    }
}
} // namespace
