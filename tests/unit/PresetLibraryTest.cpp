/*
 * Tests the PresetManager as a preset library: titles derived from file names, extensions derived
 * from the format name, the factory tree and its ids, the scan of user files, menu texts, id
 * stability, and Next/Previous walks. The Library fixture gives each test its own TemporaryFolder;
 * tests add placeholder files there with addFile before building a manager over it with
 * makeLibrary, or call rescan once the manager exists. fullMenu fills one PopupMenu with the
 * factory presets and then the user presets, passing one shared `used` list to both calls, and the
 * menu-text tests check that texts stay unique across both trees.
 */
#include "../support/ProcessorProbes.h"
#include <FactoryPresets.h>
#include "../support/TemporaryFolder.h"
#include <gtest/gtest.h>

namespace
{
using juce::vorn_gui::PresetManager;

/** A presets folder of its own for each test, removed afterwards. */
class Library : public testing::Test
{
protected:
    // Creates any missing folders on the path and writes placeholder text; the tests only need the
    // file to exist.
    juce::File addFile (const juce::String& relativePath)
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }

    std::unique_ptr<PresetManager> makeLibrary()
    {
        // Built with no processor, over this test's folder, with the "Pl11" format name and the
        // factory preset table.
        return std::make_unique<PresetManager> (nullptr, folder, "Pl11", registerFactoryPresets);
    }

    // Walks the menu recursively and keeps leaf items only, so folder headings that open submenus
    // are left out.
    static juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
            if (item.getItem().subMenu == nullptr)
                texts.add (item.getItem().text);
        return texts;
    }

    // Factory presets first, then user presets, with the same `used` list, so user texts that
    // collide with factory texts are made unique.
    static juce::StringArray fullMenu (PresetManager& library)
    {
        juce::PopupMenu menu;
        juce::StringArray used;
        library.addFactoryPresetsToMenu (menu, used);
        library.addUserPresetsToMenu (menu, used);
        return menuTexts (menu);
    }

    static int idOf (const PresetManager& library, const juce::String& name) { return library.factoryPresetIdNamed (name); }

    // Paths relative to each file's grandparent: a top-level file shows as the presets folder's
    // name, "/" and the file name, one in a subfolder as "sub/file".
    static juce::StringArray userTitles (const PresetManager& library)
    {
        juce::StringArray titles;
        for (const auto& preset : library.userListing())
            titles.add (preset.file.getRelativePathFrom (preset.file.getParentDirectory().getParentDirectory()));
        return titles;
    }

    // Declared before `folder`, so it is constructed first when `folder` is initialised from it.
    const TemporaryFolder temporary { "library" };
    const juce::File folder = temporary.folder;
};

TEST (PresetTitles, FromFileNames)
{
    struct Row
    {
        const char* name;
        const char* title;
    };
    // Underscores become spaces, the first character is capitalised and the last extension
    // dropped, whatever it is: "a.b.pl11" gives "A.b", "_lead.pl11" gives " lead", and a name that
    // is only an extension gives an empty title.
    for (const auto& row : { Row { "my_preset.pl11", "My preset" }, Row { "Drums.old", "Drums" }, Row { "a.b.pl11", "A.b" },
                             Row { "_lead.pl11", " lead" }, Row { ".pl11", "" }, Row { "UPPER_case", "UPPER case" } })
        EXPECT_EQ (PresetManager::Preset::titleFromFilename (juce::File ("/tmp").getChildFile (row.name)), row.title) << row.name;
}

TEST_F (Library, SuffixesComeFromTheFormatName)
{
    const auto library = makeLibrary();
    // The extension is the lower-cased format name after a dot; the pack extension adds "_pack" to
    // it.
    EXPECT_EQ (library->fileExtension, ".pl11");
    EXPECT_EQ (library->packExtension, ".pl11_pack");
    // A leading dot in the format name is not doubled.
    EXPECT_EQ (PresetManager (nullptr, folder, ".Pl11", {}).fileExtension, ".pl11");
}

TEST_F (Library, FactoryTreeInTableOrder)
{
    const auto library = makeLibrary();
    const auto listing = library->factoryListing();
    ASSERT_EQ (listing.size(), 35u);

    // With no user files, factory ids run from 10 ("Black pepper") to 44 ("Zentrovox called").
    EXPECT_EQ (idOf (*library, "Black pepper"), 10);
    EXPECT_EQ (idOf (*library, "Twinkle"), 32);
    EXPECT_EQ (idOf (*library, "Zentrovox called"), 44);
    EXPECT_EQ (idOf (*library, "zentrovox CALLED"), 44); // the renderer's users type names in any case
    EXPECT_EQ (idOf (*library, "No such preset"), -1);
    EXPECT_EQ (listing[2].name, "Special sauce");
    EXPECT_EQ (listing[2].category, "Bass//Guitar");
    // Five presets have the "One-stage" category.
    EXPECT_EQ (std::count_if (listing.begin(), listing.end(), [] (const auto& p) { return p.category == "One-stage"; }), 5);

    juce::PopupMenu menu;
    juce::StringArray used;
    library->addFactoryPresetsToMenu (menu, used);
    // Every factory preset's text goes into `used`, one per preset.
    EXPECT_EQ (used.size(), 35);

    juce::StringArray labels;
    // Not recursive: only the six top-level category entries are read.
    for (juce::PopupMenu::MenuItemIterator item (menu, false); item.next();)
        labels.add (item.getItem().text);
    EXPECT_EQ (labels, juce::StringArray ({ "Bass", "Drums", "Guitar", "One-stage", "Series", "Parallel" }));
}

TEST_F (Library, UserPresetsFoundAtStartTakeTheFirstIds)
{
    addFile ("one.pl11");
    addFile ("two.pl11");
    addFile ("Sub/three.pl11");

    const auto library = makeLibrary();
    // The three user files found at start take the first ids, so "Black pepper" moves from 10 to
    // 13.
    EXPECT_EQ (idOf (*library, "Black pepper"), 13);
    ASSERT_EQ (library->userListing().size(), 3u);
    // Looks up the id of a file in a subfolder and reads back the title derived from its file
    // name.
    const auto three = library->sourceOf (library->getPresetId (folder.getChildFile ("Sub/three.pl11")));
    ASSERT_TRUE (three.has_value());
    EXPECT_EQ (three->title, "Three");
}

/** Users find their presets as every file browser shows them: by name,
    case ignored, numbers by their value; folders likewise. */
TEST_F (Library, UserPresetsAndFoldersAreListedAndWalkedInNaturalNameOrder)
{
    // Created in scrambled order, with mixed case and numbers, so a plain character sort would
    // give a different order.
    for (const auto* path : { "pad_10.pl11", "Pad_2.pl11", "pad_1.pl11", "b/x.pl11", "A/y.pl11", "A10/z.pl11", "a2/w.pl11" })
        addFile (path);

    const auto library = makeLibrary();
    const auto top = library->getPresetsFolder().getFileName() + "/";
    // Top-level files come first: pad_1, Pad_2, pad_10. The folders follow, ignoring case and
    // ordering numbers by value: A, a2, A10, b.
    juce::StringArray expected { "A/y.pl11", "a2/w.pl11", "A10/z.pl11", "b/x.pl11" };
    expected.insert (0, top + "pad_10.pl11");
    expected.insert (0, top + "Pad_2.pl11");
    expected.insert (0, top + "pad_1.pl11");
    EXPECT_EQ (userTitles (*library), expected);

    const auto texts = fullMenu (*library);
    juce::StringArray userTexts;
    // User menu texts follow the 35 factory ones.
    for (int i = 35; i < texts.size(); ++i)
        userTexts.add (texts[i]);
    EXPECT_EQ (userTexts, juce::StringArray ({ "Pad 1", "Pad 2", "Pad 10", "Y", "W", "Z", "X" }));

    // Next walks the same order, from the last factory preset on.
    std::vector<int> walked;
    // Steps forward from the last factory preset until seven user ids are collected.
    for (auto id = library->idAfter (idOf (*library, "Zentrovox called"), 1); walked.size() < 7; id = library->idAfter (id, 1))
        walked.push_back (id);
    std::vector<int> listed;
    for (const auto& preset : library->userListing())
        listed.push_back (preset.id);
    EXPECT_EQ (walked, listed);
}

/** Names that differ only in case are two presets, and two folders, as
    the file system (case-sensitive on Linux) has them; listing order still
    ignores case. */
TEST_F (Library, PresetsAndFoldersAreToldApartAsTheFileSystemDoes)
{
    // Only meaningful where the file system tells "Pad" from "pad".
    if (! juce::File::areFileNamesCaseSensitive())
        GTEST_SKIP() << "file names here ignore case";

    const auto upper = addFile ("Pad.pl11"), lower = addFile ("pad.pl11");
    addFile ("Drums/kick.pl11");
    addFile ("drums/snare.pl11");

    const auto library = makeLibrary();
    const auto upperId = library->getPresetId (upper), lowerId = library->getPresetId (lower);
    EXPECT_GE (upperId, 0);
    EXPECT_GE (lowerId, 0);
    EXPECT_NE (upperId, lowerId);

    juce::StringArray files;
    for (const auto& preset : library->userListing())
        files.add (preset.file.getRelativePathFrom (folder));
    // Both spellings of a file, and of a folder, are listed; the upper-case one comes first in
    // each pair.
    EXPECT_EQ (files, juce::StringArray ({ "Pad.pl11", "pad.pl11", "Drums/kick.pl11", "drums/snare.pl11" }));

    // What is opened is what Save writes.
    for (const auto& [id, file] : { std::pair { lowerId, lower }, std::pair { upperId, upper } })
    {
        // Each id, once loaded, must have its own file as the save target, not the other spelling.
        library->markLoaded (id);
        EXPECT_EQ (library->getSaveTarget(), file) << file.getFileName();
    }
}

TEST_F (Library, ScanListsThreeFolderLevelsAndOnlyPresetFiles)
{
    addFile ("top.pl11");
    addFile ("notes.txt");
    addFile ("A/B/C/level3.pl11");
    addFile ("A/B/C/D/level4.pl11");
    addFile (".hidden.pl11");

    // The scan lists files three folder levels down (A/B/C), not four (A/B/C/D); it skips files
    // without the preset extension and keeps dot-files.
    const auto library = makeLibrary();
    const auto texts = fullMenu (*library);
    EXPECT_TRUE (texts.contains ("Top"));
    EXPECT_TRUE (texts.contains ("Level3"));
    EXPECT_TRUE (texts.contains (".hidden"));
    EXPECT_FALSE (texts.contains ("Level4"));
    EXPECT_FALSE (texts.contains ("Notes"));
}

TEST_F (Library, MenuTextsStayUniqueAcrossFactoryAndUserTrees)
{
    // A user "twinkle" collides with the factory "Twinkle", and two user "Pad" files collide with
    // each other.
    addFile ("twinkle.pl11");
    addFile ("Pads/pad.pl11");
    addFile ("More/Pad.pl11");

    const auto library = makeLibrary();
    const auto texts = fullMenu (*library);

    // The text "Twinkle" appears only once; the user copy gets a numbered suffix.
    EXPECT_EQ (texts.indexOf ("Twinkle"), texts.indexOf ("Twinkle", false, texts.indexOf ("Twinkle")));
    EXPECT_EQ (texts.indexOf ("Twinkle", false, texts.indexOf ("Twinkle") + 1), -1);
    EXPECT_TRUE (texts.contains ("Twinkle (2)"));
    EXPECT_TRUE (texts.contains ("Pad"));
    EXPECT_TRUE (texts.contains ("Pad (2)"));
    // 35 factory entries and 3 user entries, none merged or dropped.
    EXPECT_EQ (texts.size(), 35 + 3);
}

TEST_F (Library, NextAndPreviousWrapAndSkipVanishedFiles)
{
    const auto kept = addFile ("kept.pl11");
    const auto vanishing = addFile ("vanishing.pl11");
    PluginProcessor processor;
    // Built over a real processor so that markLoaded and the walks run against it.
    PresetManager library (&processor, folder, "Pl11", registerFactoryPresets);

    // Listing order: the factory presets, then Kept and Vanishing.
    const auto first = idOf (library, "Black pepper"), lastFactory = idOf (library, "Zentrovox called");
    const auto keptId = library.getPresetId (kept), vanishingId = library.getPresetId (vanishing);

    // A step of 0 selects nothing; with nothing selected, +1 gives the first preset and -1 wraps
    // to the last.
    EXPECT_EQ (library.selectionIdAfterInc (0), -1);
    EXPECT_EQ (library.selectionIdAfterInc (1), first); // nothing selected yet
    EXPECT_EQ (library.selectionIdAfterInc (-1), vanishingId);

    library.markLoaded (vanishingId);
    // From the last preset, +1 wraps back to the first.
    EXPECT_EQ (library.selectionIdAfterInc (1), first);
    library.markLoaded (first);
    EXPECT_EQ (library.selectionIdAfterInc (-1), vanishingId);
    // From the first, a step of 2 skips one preset and reaches "Special sauce".
    EXPECT_EQ (library.selectionIdAfterInc (2), idOf (library, "Special sauce")); // a larger step moves the start
    library.markLoaded (4);                                                       // the "New" command
    // After id 4, +1 starts over from the first preset.
    EXPECT_EQ (library.selectionIdAfterInc (1), first);

    // Deleted without a rescan: the walks must still leave the missing file out.
    ASSERT_TRUE (vanishing.deleteFile());
    library.markLoaded (keptId);
    // From "Kept", now the last available preset, +1 wraps to the first.
    EXPECT_EQ (library.selectionIdAfterInc (1), first);
    library.markLoaded (first);
    EXPECT_EQ (library.selectionIdAfterInc (-1), keptId);
    // Stepping back from the first user preset reaches the last factory preset.
    EXPECT_EQ (library.idAfter (keptId, -1), lastFactory);
    EXPECT_FALSE (library.isAvailable (vanishingId));
    EXPECT_FALSE (fullMenu (library).contains ("Vanishing"));
}

TEST_F (Library, AWalkOverNothingAvailableEnds)
{
    // No factory table and an empty folder: nothing to walk.
    PresetManager empty (nullptr, folder, "Pl11", {});
    EXPECT_EQ (empty.selectionIdAfterInc (1), -1);
    EXPECT_EQ (empty.selectionIdAfterInc (-1), -1);
    // With nothing available, every walk returns -1 instead of looping.
    EXPECT_EQ (empty.idAfter (4, 1), -1);
}

TEST_F (Library, AFileKeepsItsIdAcrossRemovalAndReturn)
{
    const auto file = addFile ("Keep/me.pl11");
    auto library = makeLibrary();
    const auto id = library->getPresetId (file);

    ASSERT_TRUE (file.deleteFile());
    library->rescan();
    // While the file is missing, its path has no id.
    EXPECT_EQ (library->getPresetId (file), -1);

    addFile ("Keep/me.pl11");
    library->rescan();
    // After the file returns, its path gets the same id back, not a new one.
    EXPECT_EQ (library->getPresetId (file), id);
}

TEST_F (Library, RandomEngineIsTheMinimalStandardGenerator)
{
    EXPECT_EQ (PresetManager::RandomEngine::multiplier, 48271u);
    // The modulus is 2^31 - 1, and the multiplier is fixed at 48271.
    EXPECT_EQ (PresetManager::RandomEngine::modulus, 2147483647u);
}

TEST (ExternalPreset, IsNamedButNeverTheSaveTargetAndKeepsTheSelection)
{
    PluginProcessor processor;
    DisplayRecorder display;
    processor.display = &display;
    // Id 17 is selected first, so the test can check that adopting an outside file keeps the
    // selection.
    processor.presetManager.markLoaded (17);
    // A change before adopting marks the preset modified; adopting clears that.
    setPlain (processor, "Tone", 12);

    const juce::File outside ("/tmp/elsewhere/my_sound.pl11");
    // A file outside the presets folder is named by its file name but gets no library id.
    processor.presetManager.adoptFile (outside);

    EXPECT_EQ (processor.presetManager.getLoadedTitle(), "My sound");
    // An empty File: Save must not write back to a file outside the library.
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());
    EXPECT_EQ (processor.presetManager.getSelectedId(), 17);
    EXPECT_EQ (processor.presetManager.loadedPresetRecord(), "");
    EXPECT_FALSE (processor.presetModified.load());
    // The display's last report is "not modified".
    EXPECT_EQ (display.shown.back(), false);
    processor.display = nullptr;
}
} // namespace
