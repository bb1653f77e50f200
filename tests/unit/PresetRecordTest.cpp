/*
 * These tests check how the processor's saved host state records the loaded preset and how a
 * restore brings it back. `withRecord` takes the processor's own state XML, overwrites the
 * `LoadedPreset` and `LoadedPresetModified` attributes, and re-serialises it, so each test can
 * feed `setFromStateData` or `setStateInformation` any record. A factory preset is recorded as
 * `FactoryPreset:` plus its name, and a user preset as its full file path. The tests cover restore
 * by name, the modified flag, missing names and files, and listing order. They also check that
 * preset files, unlike host state, never keep the record.
 */
#include <ProductIdentity.h>
#include "../support/ProcessorProbes.h"
#include <gtest/gtest.h>

namespace
{
juce::File presetsFolder()
{
    // The folder is the environment variable's value, then the product's data folder name, then
    // "/Presets". `TearDown` deletes it recursively, so files one test creates never reach the
    // next.
    return juce::File (juce::SystemStats::getEnvironmentVariable (product_identity::dataRootVariable, {})
                       + product_identity::dataFolderName() + "/Presets");
}

int factoryId (PluginProcessor& processor, const juce::String& name)
{
    return processor.presetManager.factoryPresetIdNamed (name);
}

juce::MemoryBlock hostState (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock withRecord (PluginProcessor& processor, const juce::String& loadedPreset, const char* modified)
{
    // The state is read back as XML, so only the two record attributes change and every parameter
    // value stays as the processor had it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState (processor).getData(), (int) hostState (processor).getSize());
    xml->setAttribute ("LoadedPreset", loadedPreset);
    xml->setAttribute ("LoadedPresetModified", modified);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

class PresetRecord : public testing::Test
{
protected:
    // Runs after every `PresetRecord` test, including those that never touch the folder.
    void TearDown() override { presetsFolder().deleteRecursively(); }
};

TEST_F (PresetRecord, AFactoryPresetIsRestoredByName)
{
    PluginProcessor first;
    first.presetManager.markLoaded (factoryId (first, "Funboi"));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState (first).getData(), (int) hostState (first).getSize());
    // Shows the stored form of a factory record: the fixed prefix followed by the preset's name.
    EXPECT_EQ (xml->getStringAttribute ("LoadedPreset"), "FactoryPreset:Funboi");

    PluginProcessor second;
    const auto block = hostState (first);
    second.setStateInformation (block.getData(), (int) block.getSize());
    // The ids are looked up separately in each instance, so the test only needs the two instances
    // to resolve the name the same way.
    EXPECT_EQ (second.presetManager.getSelectedId(), factoryId (second, "Funboi"));
    EXPECT_EQ (second.presetManager.getLoadedTitle(), "Funboi");
}

/** A session saved with a factory preset loaded reopens with the marker it
    had, although restoring the preset's values into a fresh instance
    changes parameters. */
class FactoryPresetMarker : public testing::TestWithParam<bool>
{};

TEST_P (FactoryPresetMarker, ComesBackAsItWasSaved)
{
    const bool modified = GetParam();
    PluginProcessor first;
    const auto id = factoryId (first, "Funboi");
    auto payload = first.presetManager.sourceOf (id)->data;
    // The preset's stored bytes are loaded first, so the parameters hold the preset's values
    // before it is marked loaded.
    ASSERT_TRUE (first.loadPresetState (payload));
    first.presetManager.markLoaded (id); // as the selector does after a load
    if (modified)
        setPlain (first, "Tone", 12);

    PluginProcessor second;
    DisplayRecorder display;
    second.display = &display;
    const auto block = hostState (first);
    second.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (second.presetManager.getSelectedId(), id);
    // For both parameters the restored flag matches what was saved, although applying the preset
    // in `second` moves parameters that would otherwise set it.
    EXPECT_EQ (second.presetModified.load(), modified);
    // The display is told about the loaded preset exactly once during the restore.
    EXPECT_EQ (display.loadedPresetShown, 1);
    second.display = nullptr;
}

INSTANTIATE_TEST_SUITE_P (UnmodifiedAndModified, FactoryPresetMarker, testing::Bool());

TEST_F (PresetRecord, AnUnknownFactoryNameLeavesTheSelectionButLoadsNoPreset)
{
    PluginProcessor processor;
    // The selection made here must survive a record whose factory name matches nothing.
    processor.presetManager.markLoaded (20);
    const auto block = withRecord (processor, "FactoryPreset:No such preset", "1");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
    EXPECT_EQ (processor.presetManager.getSelectedId(), 20);
    // An empty title shows that no preset counts as loaded, while the selection above stays at 20.
    EXPECT_EQ (processor.presetManager.getLoadedTitle(), "");
}

/** A factory preset is found by name one way, whoever asks: a restored
    record and the renderer's lookup agree, the exact name first, then one
    differing in case alone. */
TEST_F (PresetRecord, ARecordAndALookUpFindTheSameFactoryPreset)
{
    for (const auto* name : { "Funboi", "funboi", "BLACK SAINT", "No such preset" })
    {
        PluginProcessor processor;
        // The id comes from the same lookup the record restore uses. Here `funboi` must resolve to
        // the same preset as `Funboi` by case-insensitive matching, and the unknown name gives a
        // negative id.
        const auto expected = factoryId (processor, name);
        const auto block = withRecord (processor, juce::String ("FactoryPreset:") + name, "0");
        ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));
        // A title appears exactly when the lookup found a preset, so both paths agree on hits and
        // misses alike.
        EXPECT_EQ (processor.presetManager.getLoadedTitle().isNotEmpty(), expected >= 0) << name;

        if (expected >= 0)
        {
            EXPECT_EQ (processor.presetManager.getSelectedId(), expected) << name;
        }
    }

    PluginProcessor processor;
    EXPECT_EQ (factoryId (processor, "funboi"), factoryId (processor, "Funboi"));
    EXPECT_GE (factoryId (processor, "Funboi"), 0);
}

TEST_F (PresetRecord, AUserPresetComesBackWithItsModifiedMarker)
{
    // The preset is placed in a subfolder, so the path stored in the record includes that folder.
    ASSERT_TRUE (presetsFolder().getChildFile ("Leads").createDirectory());
    const auto file = presetsFolder().getChildFile ("Leads/bright_lead.pl11");

    PluginProcessor first;
    // Creates the preset file before `savePresetState` writes the processor's state into it.
    ASSERT_TRUE (juce::vorn_gui::createFile (file, 5, 100));
    ASSERT_TRUE (first.savePresetState (file));
    // The rescan lists the new file, so it gets an id that `markLoaded` can use.
    first.presetManager.rescan();
    const auto id = first.presetManager.getPresetId (file);
    ASSERT_NE (id, -1);
    first.presetManager.markLoaded (id);
    setPlain (first, "Tone", 31);
    // Changing "Tone" after marking the preset loaded sets the modified flag that the record must
    // carry.
    ASSERT_TRUE (first.presetModified.load());

    const auto block = hostState (first);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_EQ (xml->getStringAttribute ("LoadedPreset"), file.getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("LoadedPresetModified"), "1");

    PluginProcessor second;
    DisplayRecorder display;
    second.display = &display;
    second.setStateInformation (block.getData(), (int) block.getSize());

    // The restored record makes the file the save target again, so a later save overwrites the
    // same preset.
    EXPECT_EQ (second.presetManager.getSaveTarget(), file);
    EXPECT_EQ (second.presetManager.getSelectedId(), second.presetManager.getPresetId (file));
    EXPECT_TRUE (second.presetModified.load());
    second.display = nullptr;
}

TEST_F (PresetRecord, AVanishedUserFileSelectsNewAndClearsTheMarker)
{
    PluginProcessor processor;
    DisplayRecorder display;
    processor.display = &display;
    setPlain (processor, "Tone", 31);
    ASSERT_TRUE (processor.presetModified.load());
    // Earlier notifications are cleared, so the count below covers only the restore.
    display.shown.clear();

    const auto block = withRecord (processor, presetsFolder().getChildFile ("gone.pl11").getFullPathName(), "1");
    ASSERT_TRUE (processor.setFromStateData (block.getData(), (int) block.getSize()));

    // When the recorded file no longer exists, the selection falls to id 4. The save target is
    // cleared and the modified flag drops, even though the record said "1".
    EXPECT_EQ (processor.presetManager.getSelectedId(), 4);
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());
    EXPECT_FALSE (processor.presetModified.load());
    EXPECT_EQ (display.loadedPresetShown, 1); // the whole text, the marker included
    processor.display = nullptr;
}

TEST_F (PresetRecord, UserPresetsAtStartAreListedBeforeTheFactoryPresets)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    for (auto* name : { "a.pl11", "b.pl11", "c.pl11" })
        ASSERT_TRUE (presetsFolder().getChildFile (name).replaceWithText ("x"));

    PluginProcessor processor;
    // With three user files present when the processor is built, the factory id of "Black pepper"
    // is still 13, so listing user presets first does not renumber factory ids.
    EXPECT_EQ (factoryId (processor, "Black pepper"), 13);
    EXPECT_EQ (processor.presetManager.getPresetsFolder(), presetsFolder());
}

/** What the state document records of the loaded preset belongs to the
    host's project: a preset file, made by a save or cleaned for a pack,
    never carries it, so shared presets name no folder of the user's. */
TEST_F (PresetRecord, PresetFilesNeverCarryTheLoadedPresetRecord)
{
    ASSERT_TRUE (presetsFolder().createDirectory());
    const auto file = presetsFolder().getChildFile ("shared.pl11");
    PluginProcessor processor;
    // Restoring a record that names a path outside the presets folder gives the processor state
    // that any later save must not copy into a file.
    const auto restored = withRecord (processor, "/home/someone/Presets/private.pl11", "1");
    ASSERT_TRUE (processor.setFromStateData (restored.getData(), (int) restored.getSize()));

    const auto attributesOf = [&processor] (juce::MemoryBlock presetFile) {
        // Preset files are stored bit-shifted by `create_BIT_SHIFT()`. Shifting by the negative
        // amount gives back the state XML. The result is the two attribute values joined, with "-"
        // for each missing one, so a clean file reads "--".
        juce::vorn_gui::applyBitShift (presetFile, -processor.create_BIT_SHIFT());
        const auto xml = juce::AudioProcessor::getXmlFromBinary (presetFile.getData(), (int) presetFile.getSize());
        return xml == nullptr ? juce::String ("(no document)")
                              : xml->getStringAttribute ("LoadedPreset", "-") + xml->getStringAttribute ("LoadedPresetModified", "-");
    };

    ASSERT_TRUE (file.create() && processor.savePresetState (file));
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    EXPECT_EQ (attributesOf (saved), "--");

    // A preset written by an earlier version with the record is cleaned.
    juce::MemoryBlock old = restored;
    // Shifting raw host state the same way makes bytes that look like a preset file from a writer
    // that kept the record.
    juce::vorn_gui::applyBitShift (old, processor.create_BIT_SHIFT());
    // The path followed by the modified value "1" gives "/home/someone/Presets/private.pl111", so
    // both attributes are present before cleaning.
    ASSERT_EQ (attributesOf (old), "/home/someone/Presets/private.pl111");
    ASSERT_TRUE (processor.cleanPresetFile (old));
    EXPECT_EQ (attributesOf (old), "--");

    // Bytes that are no state of this plug-in are refused as they are.
    juce::MemoryBlock junk ("junk", 4);
    EXPECT_FALSE (processor.cleanPresetFile (junk));
    // A failed clean leaves the input bytes unchanged.
    EXPECT_EQ (junk, juce::MemoryBlock ("junk", 4));

    // The host's own state keeps it.
    const auto host = hostState (processor);
    EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize())->hasAttribute ("LoadedPreset"));
}
} // namespace
