// The preset selector and its arrows: the menu, the marker, every command
// and every dialog's callback, called directly.
#include "../support/ProcessorProbes.h"
#include "../support/TemporaryFolder.h"
#include <editor/Style.h>
#include <editor/WebPages.h>
#include "../support/MessagePump.h"
#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace juce::vorn_gui;
using Command = PresetComponent::Command;

/** Every item of a menu, depth first: headers and items by their text,
    separators as "-", sub-menus as "> name". */
std::vector<std::string> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.push_back ("-");
        else if (item.subMenu != nullptr)
        {
            items.push_back ("> " + item.text.toStdString());
            for (auto& inner : itemsOf (*item.subMenu))
                items.push_back ("  " + inner);
        }
        else
            items.push_back (item.text.toStdString());
    }
    return items;
}

class Selector : public testing::Test
{
protected:
    Selector()
    {
        write ("warm.pl11");
        write ("Keys/soft.pl11");
        write ("Pads/soft.pl11");
        processor.display = nullptr;
        selector = std::make_unique<PresetComponent> (lookAndFeel, web_pages::presetDownloads(), processor.presetManager);
        selector->showMessage = [this] (const juce::String& text) { message = text; };
    }

    ~Selector() override
    {
        selector.reset();
        presets().deleteRecursively();
    }

    juce::File presets() const { return processor.presetManager.getPresetsFolder(); }

    /** A preset file made by another processor, with the tone at `tone`. */
    void write (const juce::String& path, float tone = 20)
    {
        PluginProcessor source;
        setPlain (source, "Tone", tone);
        const auto file = presets().getChildFile (path);
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (source.savePresetState (file));
    }

    int idOf (const juce::String& path)
    {
        processor.presetManager.rescan();
        return processor.presetManager.getPresetId (presets().getChildFile (path));
    }

    int factoryId (const juce::String& name) { return processor.presetManager.factoryPresetIdNamed (name); }

    void choose (int id) { selector->setSelectedId (id, juce::sendNotificationSync); }

    /** The tone a preset file holds, read by another processor. */
    static float toneIn (const juce::File& file)
    {
        PluginProcessor check;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes) || ! check.loadPresetState (bytes))
            return -1.0f;
        return plainValue (check, "Tone");
    }

    /** The last message the selector showed the user. */
    juce::String message;

    PluginProcessor processor;
    PalimpsesterLookAndFeel lookAndFeel;
    std::unique_ptr<PresetComponent> selector;
};

TEST_F (Selector, TheMenuListsCommandsFactoryAndUserPresetsWithDistinctTexts)
{
    selector->createSubMenu();
    const auto items = itemsOf (*selector->getRootMenu());

    const std::vector<std::string> head {
        "Options:",    "New",         "Browse/Open...",     "Save", "Save as...",      "-", "> Preset Pack Options",
        "  Import...", "  Create...", "  Downloads & Info", "-",    "Factory Presets:"
    };
    ASSERT_GE (items.size(), head.size());
    EXPECT_EQ (std::vector<std::string> (items.begin(), items.begin() + (long) head.size()), head);

    // Sub-folders come in name order; one list of used texts spans them,
    // so the second "Soft" is told apart.
    const auto user = std::find (items.begin(), items.end(), "User Presets:");
    ASSERT_NE (user, items.end());
    const std::vector<std::string> userItems (user + 1, items.end());
    EXPECT_EQ (userItems, (std::vector<std::string> { "Warm", "> Keys", "  Soft", "> Pads", "  Soft (2)" }));

    // Tab reaches the box, but its arrow keys never load the item beside
    // the cleared one; Return opens the menu.
    EXPECT_TRUE (selector->getWantsKeyboardFocus());
    const auto before = selector->getText();
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        EXPECT_FALSE (selector->keyPressed (juce::KeyPress (key)));
    pumpMessages (50);
    EXPECT_EQ (selector->getText(), before);
    EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
}

TEST_F (Selector, TheTextCarriesTheMarkerThroughChangesSavesLoadsNewAndUndo)
{
    const auto funboi = factoryId ("Funboi");
    choose (funboi);
    EXPECT_EQ (selector->getText(), "Funboi ");
    setPlain (processor, "Tone", 3);
    EXPECT_EQ (selector->getText(), "Funboi*");
    choose (funboi); // the loaded preset again: reloaded, unmarked
    EXPECT_EQ (selector->getText(), "Funboi ");
    EXPECT_EQ (selector->getSelectedId(), 0);

    const auto warm = idOf ("warm.pl11");
    choose (warm);
    EXPECT_EQ (selector->getText(), "Warm ");
    processor.undoManager->undo(); // the load of "Warm": back to Funboi
    EXPECT_EQ (selector->getText(), "Funboi ");
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());

    choose (warm);
    setPlain (processor, "Tone", 64);
    EXPECT_EQ (selector->getText(), "Warm*");
    selector->triggerSave(); // a user preset: written without a dialog
    EXPECT_EQ (selector->getText(), "Warm ");
    EXPECT_FALSE (selector->isDialogOpen());
    EXPECT_FLOAT_EQ (toneIn (presets().getChildFile ("warm.pl11")), 64.0f);

    choose (Command::newPreset);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f);
    EXPECT_EQ (selector->getText(), "*New ");
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());
}

/** What the user does, step by step, and what Save must then overwrite:
    exactly the user preset whose values are loaded, and the box names it,
    also after the host has saved and reopened the project. */
TEST_F (Selector, SaveOverwritesOnlyTheUserPresetWhoseValuesAreLoadedThroughEverySequence)
{
    const auto mine = presets().getChildFile ("mine.pl11");
    setPlain (processor, "Tone", 20);
    ASSERT_TRUE (mine.create() && processor.savePresetState (mine));
    TemporaryFolder outside ("selector-sequence");
    const auto external = outside.folder.getChildFile ("elsewhere.pl11");
    ASSERT_TRUE (external.create() && processor.savePresetState (external));

    using Step = std::function<void()>;
    const auto load = [this] (const char* path) -> Step { return [this, path] { choose (idOf (path)); }; };
    const Step newPreset = [this] { choose (Command::newPreset); };
    const Step edit = [this] { setPlain (processor, "Tone", 9); };
    const Step undo = [this] { processor.undoManager->undo(); };
    const Step menuThenEscape = [this] {
        selector->showPopup();
        selector->hidePopup();
    };
    const Step saveCancelled = [this] {
        selector->triggerSave();
        selector->saveAsChosen (juce::File());
    };
    const Step openOutside = [this, external] { selector->openChosen (external); };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        const char* text;     // the box afterwards
        bool savesMine;       // Save overwrites mine.pl11; otherwise it asks
        const char* reopened; // the box after the host saved and reopened
    };

    const Case cases[] = {
        { "user preset", { load ("mine.pl11") }, "Mine ", true, "Mine " },
        { "edited user preset", { load ("mine.pl11"), edit }, "Mine*", true, "Mine*" },
        { "New after it", { load ("mine.pl11"), newPreset }, "*New ", false, "*New " },
        { "New, the menu, Escape", { load ("mine.pl11"), newPreset, menuThenEscape }, "*New ", false, "*New " },
        { "New, Save cancelled", { load ("mine.pl11"), newPreset, saveCancelled }, "*New ", false, "*New " },
        { "a file from outside", { load ("mine.pl11"), openOutside }, "Elsewhere ", false, "*New " },
        { "an undone load after an edit", { load ("mine.pl11"), edit, load ("warm.pl11"), undo }, "Mine*", true, "Mine*" },
        { "an undone load after New", { load ("mine.pl11"), newPreset, load ("warm.pl11"), undo }, "*New ", false, "*New " },
        { "an undone New", { load ("mine.pl11"), newPreset, undo }, "Mine ", true, "Mine " },
    };

    for (const auto& c : cases)
    {
        selector.reset();
        processor.presetManager.markNothingLoaded();
        processor.initDefault();
        processor.undoManager->clearUndoHistory();
        selector = std::make_unique<PresetComponent> (lookAndFeel, web_pages::presetDownloads(), processor.presetManager);

        for (const auto& step : c.steps)
            step();

        EXPECT_EQ (selector->getText(), c.text) << c.name;
        EXPECT_EQ (processor.presetManager.getSaveTarget(), c.savesMine ? mine : juce::File()) << c.name;

        // The host saves the project and reopens it in a new instance.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        {
            PluginProcessor reopened;
            PresetComponent box (lookAndFeel, web_pages::presetDownloads(), reopened.presetManager);
            reopened.setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (box.getText(), c.reopened) << c.name;
            EXPECT_EQ (reopened.presetManager.getSaveTarget(), c.savesMine ? mine : juce::File()) << c.name;
        }

        // Save writes the loaded user preset, or asks and writes nothing.
        setPlain (processor, "Tone", 13);
        selector->triggerSave();
        EXPECT_EQ (selector->isDialogOpen(), ! c.savesMine) << c.name;
        EXPECT_FLOAT_EQ (toneIn (mine), c.savesMine ? 13.0f : 20.0f) << c.name;
        selector->saveAsChosen (juce::File()); // the dialog, if any, cancelled
        setPlain (processor, "Tone", 20);
        ASSERT_TRUE (processor.savePresetState (mine)); // as it was for the next case
    }
}

TEST_F (Selector, SaveAsCompletesTheSuffixAndAsksBeforeReplacingTheCompletedName)
{
    setPlain (processor, "Tone", 41);
    selector->saveAsChosen (presets().getChildFile ("my_first_preset")); // typed without the suffix
    const auto saved = presets().getChildFile ("my_first_preset.pl11");
    EXPECT_FALSE (presets().getChildFile ("my_first_preset").exists());
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (selector->getText(), "My first preset ");
    EXPECT_NE (processor.presetManager.getPresetId (saved), -1); // listed at once
    EXPECT_EQ (processor.presetManager.getSaveTarget(), saved);

    // The completed name exists: asked first; "no" leaves it alone.
    std::vector<juce::File> asked;
    bool answer = false;
    selector->confirmReplace = [&] (const juce::File& file, std::function<void (bool)> reply) {
        asked.push_back (file);
        reply (answer);
    };
    setPlain (processor, "Tone", 42);
    selector->saveAsChosen (presets().getChildFile ("my_first_preset"));
    ASSERT_EQ (asked, std::vector<juce::File> { saved });
    EXPECT_FLOAT_EQ (toneIn (saved), 41.0f);

    answer = true;
    selector->saveAsChosen (presets().getChildFile ("my_first_preset"));
    EXPECT_FLOAT_EQ (toneIn (saved), 42.0f);

    selector->saveAsChosen (saved); // named in full: the dialog has asked already
    EXPECT_EQ (asked.size(), 2u);

    PluginProcessor restarted;
    EXPECT_NE (restarted.presetManager.getPresetId (saved), -1); // listed after a restart too
}

TEST_F (Selector, FailuresOfTheUsersCommandsAreShownAndChangeNothing)
{
    const auto warm = idOf ("warm.pl11");
    choose (warm);
    setPlain (processor, "Tone", 50);
    ASSERT_TRUE (presets().getChildFile ("Keys/soft.pl11").replaceWithText ("not a preset"));
    TemporaryFolder outside ("selector-failures");
    const auto junkPack = outside.folder.getChildFile ("Junk.pl11_pack");
    ASSERT_TRUE (junkPack.replaceWithText ("no archive"));
    const auto huge = outside.folder.getChildFile ("huge.pl11");
    {
        juce::FileOutputStream out (huge);
        juce::MemoryBlock megabyte ((size_t) PresetManager::maxPresetFileBytes + 1, true);
        ASSERT_TRUE (out.write (megabyte.getData(), megabyte.getSize()));
    }
    const auto longName = presets().getChildFile (juce::String::repeatedString ("n", 250)); // 255 bytes with the suffix: fine
    const auto tooLong = presets().getChildFile (juce::String::repeatedString ("n", 252));

    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    const std::pair<std::function<void()>, juce::String> commands[] = {
        { [&] { choose (idOf ("Keys/soft.pl11")); }, utf8 ("Could not load “Soft”: not a preset file.") },
        { [&] { selector->openChosen (huge); }, utf8 ("Could not load “Huge”: the file is larger than 1 MiB.") },
        { [&] { selector->unpackChosen (junkPack); }, utf8 ("Could not import “Junk”: not a preset pack.") },
        { [&] { selector->saveAsChosen (tooLong); },
          utf8 ("Could not save “N") + juce::String::repeatedString ("n", 251) + utf8 ("”: the name is too long.") },
        { [&] { selector->packSourceChosen (outside.folder); },
          utf8 ("Could not pack “") + outside.folder.getFileName()
              + utf8 ("”: only the presets folder and its sub-folders can be packed.") },
    };

    for (const auto& [command, expected] : commands)
    {
        message = "earlier";
        command();
        EXPECT_EQ (message, expected);
        EXPECT_EQ (processor.presetManager.getSelectedId(), warm) << expected;
        EXPECT_EQ (processor.presetManager.getSaveTarget(), presets().getChildFile ("warm.pl11")) << expected;
        EXPECT_EQ (selector->getText(), "Warm*") << expected;
        EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 50.0f) << expected;
    }

    EXPECT_FALSE (tooLong.withFileExtension (".pl11").exists());
    EXPECT_EQ (presets().findChildFiles (juce::File::findFilesAndDirectories, false, ".tmp*").size(), 0);

    // The next action clears the message; the longest name the file system
    // takes is saved.
    choose (warm);
    EXPECT_EQ (message, "");
    selector->saveAsChosen (longName);
    EXPECT_TRUE (longName.withFileExtension (".pl11").existsAsFile());
    EXPECT_EQ (message, "");
}

TEST_F (Selector, TheArrowsPassOverPresetsThatFailAndReportThem)
{
    PresetScroller scroller (lookAndFeel, *selector);
    ASSERT_TRUE (presets().getChildFile ("zz_last.pl11").create());
    ASSERT_TRUE (processor.savePresetState (presets().getChildFile ("zz_last.pl11")));
    ASSERT_TRUE (presets().getChildFile ("x_damaged.pl11").replaceWithText ("junk"));

    // Listing order: the factory presets, then Warm, X damaged, Zz last,
    // then the folders Keys and Pads.
    choose (idOf ("warm.pl11"));
    scroller.buttonClicked (&scroller.rightButton);
    EXPECT_EQ (processor.presetManager.getSelectedId(), idOf ("zz_last.pl11"));
    EXPECT_EQ (selector->getText(), "Zz last ");
    EXPECT_EQ (message, "Could not load “X damaged”: not a preset file.");

    scroller.buttonClicked (&scroller.leftButton); // over it again, the other way
    EXPECT_EQ (processor.presetManager.getSelectedId(), idOf ("warm.pl11"));

    scroller.buttonClicked (&scroller.leftButton);
    EXPECT_EQ (selector->getText(), "Zentrovox called ");
    message = "earlier";
    scroller.buttonClicked (&scroller.rightButton);
    EXPECT_EQ (selector->getText(), "Warm ");
    EXPECT_EQ (message, ""); // a step that worked clears it
}

TEST_F (Selector, TheArrowsWalkTheListingOrderAndWrap)
{
    // From nothing, the first and the last in listing order.
    PluginProcessor fresh;
    PresetComponent box (lookAndFeel, web_pages::presetDownloads(), fresh.presetManager);
    PresetScroller scroller (lookAndFeel, box);
    scroller.buttonClicked (&scroller.rightButton);
    EXPECT_EQ (box.getText(), "Black pepper ");
    scroller.buttonClicked (&scroller.leftButton); // before the first: the last
    EXPECT_EQ (box.getText(), "Soft (Pads) ");     // another "Soft" lives in Keys
    EXPECT_EQ (fresh.presetManager.getSaveTarget(), presets().getChildFile ("Pads/soft.pl11"));
    scroller.buttonClicked (&scroller.rightButton); // past the last: the first
    EXPECT_EQ (box.getText(), "Black pepper ");
}

TEST_F (Selector, SaveAsSavesFirstThenAdoptsInsideOrKeepsOutside)
{
    setPlain (processor, "Tone", 33);
    const auto fresh = presets().getChildFile ("Pads/new_lead.pl11");
    selector->saveAsChosen (fresh);
    ASSERT_TRUE (fresh.existsAsFile());
    EXPECT_EQ (processor.presetManager.getSaveTarget(), fresh);
    EXPECT_EQ (processor.presetManager.getSelectedId(), processor.presetManager.getPresetId (fresh));
    EXPECT_EQ (selector->getText(), "New lead ");

    // A file that cannot be written: nothing is adopted, nothing left behind.
    const auto before = processor.presetManager.getSelectedId();
    const juce::File unwritable ("/proc/palimpsester-new.pl11");
    selector->saveAsChosen (unwritable);
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (processor.presetManager.getSelectedId(), before);
    EXPECT_EQ (processor.presetManager.getSaveTarget(), fresh);
    EXPECT_TRUE (message.startsWith ("Could not save “Palimpsester-new”: "));

    // Outside the presets folder: saved and named, but Save asks again
    // rather than writing outside the library unasked.
    TemporaryFolder outside ("selector-outside");
    const auto external = outside.folder.getChildFile ("elsewhere.pl11");
    selector->saveAsChosen (external);
    ASSERT_TRUE (external.existsAsFile());
    EXPECT_EQ (processor.presetManager.getSaveTarget(), juce::File());
    EXPECT_EQ (selector->getText(), "Elsewhere ");

    selector->saveAsChosen (juce::File()); // cancelled
    EXPECT_EQ (selector->getText(), "Elsewhere ");
}

TEST_F (Selector, OpenTakesOnlyPresetsOfThisPlugIn)
{
    TemporaryFolder outside ("selector-open");
    const auto foreign = outside.folder.getChildFile ("foreign.pl11");
    ASSERT_TRUE (foreign.replaceWithText ("not a preset"));
    const auto before = processor.presetManager.getSelectedId();
    selector->openChosen (foreign);
    EXPECT_EQ (processor.presetManager.getSelectedId(), before);
    EXPECT_EQ (processor.presetManager.getLoadedTitle(), "");

    const auto inside = presets().getChildFile ("Keys/soft.pl11");
    selector->openChosen (inside);
    EXPECT_EQ (processor.presetManager.getSaveTarget(), inside);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 20.0f);
}

TEST_F (Selector, PacksAreCreatedOnlyFromListedFoldersAndImportedIntoNewOnes)
{
    TemporaryFolder outside ("selector-packs");
    selector->packSourceChosen (outside.folder); // not a folder of the library
    EXPECT_FALSE (selector->isDialogOpen());

    ASSERT_TRUE (processor.presetManager.isListedFolder (presets().getChildFile ("Pads")));
    selector->packSourceChosen (presets().getChildFile ("Pads"));
    EXPECT_TRUE (selector->isDialogOpen()); // the target dialog
    selector->packTargetChosen (outside.folder.getChildFile ("Pads_pack"));
    const auto pack = outside.folder.getChildFile ("Pads_pack.pl11_pack");
    ASSERT_TRUE (pack.existsAsFile());

    EXPECT_EQ (message, juce::String::fromUTF8 ("Created the pack “Pads_pack”.")); // success is said too

    selector->unpackChosen (pack);
    const auto imported = presets().getChildFile ("Pads_pack/soft.pl11");
    EXPECT_TRUE (imported.existsAsFile());
    EXPECT_NE (processor.presetManager.getPresetId (imported), -1); // listed at once
    EXPECT_EQ (message, juce::String::fromUTF8 ("Imported “Pads_pack” into the folder “Pads_pack”."));
}

/** With a long user list the menu opens over the box, a command under the
    pointer: the second click of a double click lands on it. A pick that
    comes before the pointer has moved, within a second of the opening, is
    ignored; a pick after moving, or later, acts. */
TEST_F (Selector, ADoubleClickOnTheBoxNeverPicksWhatOpensUnderThePointer)
{
    for (int i = 0; i < 40; ++i)
        write ("Many/preset " + juce::String (i) + ".pl11");
    setPlain (processor, "Tone", 50);
    auto& desktop = juce::Desktop::getInstance();
    desktop.setMousePosition ({ 100, 100 });
    pumpMessages (20);

    selector->showPopup();
    choose (Command::newPreset);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 50.0f); // not reset
    EXPECT_FALSE (processor.tree.undoManager.canUndo());

    desktop.setMousePosition ({ 160, 140 });
    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getMousePosition() == juce::Point<int> (160, 140); }));
    choose (Command::newPreset);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f); // the pointer moved to it: New, the defaults

    setPlain (processor, "Tone", 50);
    selector->showPopup();
    juce::Thread::sleep (PresetComponent::accidentalPickMilliseconds + 50);
    choose (Command::newPreset);
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f); // a pick a second later acts
    juce::PopupMenu::dismissAllActiveMenus();
}

/** The box always shows whether the values are modified and which of two
    long, same-titled presets is loaded: the middle of the name gives way,
    never the marker or the folder; the hint holds the whole name. */
TEST_F (Selector, ALongNameKeepsItsMarkerAndFolder)
{
    const juce::String title ("Kick me kick me again kick me harder");
    write ("Drums/" + title + ".pl11");
    write ("Loops/" + title + ".pl11");
    processor.presetManager.rescan();
    selector->createSubMenu();
    selector->setSize (250, 22);
    selector->setHint ("Save and load presets.");

    juce::StringArray shown;
    for (const auto* folder : { "Drums", "Loops" })
    {
        choose (idOf (juce::String (folder) + "/" + title + ".pl11"));
        setPlain (processor, "Tone", 3);
        const auto text = selector->getText();
        shown.add (text);
        EXPECT_TRUE (text.endsWith (juce::String (folder) + ")*")) << text;
        EXPECT_TRUE (text.startsWith ("Kick me")) << text;
        EXPECT_TRUE (text.containsChar ((juce::juce_wchar) 0x2026)) << text;
        EXPECT_LE (lookAndFeel.mainFont.getStringWidthFloat (text), (float) selector->getWidth() - 30) << text;
        EXPECT_EQ (selector->getHelpText(), quoted (title + " (" + folder + ")*") + ": Save and load presets.");
    }
    EXPECT_NE (shown[0], shown[1]);

    // A short name is shown whole, with the plain hint.
    choose (idOf ("warm.pl11"));
    EXPECT_EQ (selector->getText(), "Warm ");
    EXPECT_EQ (selector->getHelpText(), "Save and load presets.");
}

/** A name is a file's name: a "/" in it is refused, not made into
    folders; the suffix counts in any case; a presets folder removed while
    running is made again, and what is saved there is listed. */
TEST_F (Selector, NamesAreFileNamesAndThePresetsFolderComesBack)
{
    selector->saveAsChosen (presets().getChildFile ("AC/DC riff"));
    EXPECT_EQ (message, juce::String::fromUTF8 ("Could not save “AC/DC riff”: a name cannot hold “/”."));
    EXPECT_FALSE (presets().getChildFile ("AC").exists());

    const auto upper = presets().getChildFile ("Upper.PL11");
    selector->saveAsChosen (upper);
    EXPECT_TRUE (upper.existsAsFile());
    EXPECT_FALSE (presets().getChildFile ("Upper.PL11.pl11").exists());
    EXPECT_NE (idOf ("Upper.PL11"), -1);
    EXPECT_EQ (selector->getText(), "Upper ");

    ASSERT_TRUE (presets().deleteRecursively());
    const auto again = presets().getChildFile ("Again.pl11");
    selector->saveAsChosen (again);
    EXPECT_TRUE (again.existsAsFile());
    EXPECT_NE (idOf ("Again.pl11"), -1);
    EXPECT_EQ (processor.presetManager.getSaveTarget(), again);
}

/** Random never lands on a preset that does not load, however many are
    damaged, and says nothing while one loads. */
TEST_F (Selector, RandomLoadsOnlyPresetsThatLoad)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (presets().getChildFile ("Broken/broken " + juce::String (i) + ".pl11").create());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (presets().getChildFile ("Broken/broken " + juce::String (i) + ".pl11").replaceWithText ("damaged"));

    for (int round = 0; round < 20; ++round)
    {
        message = "earlier";
        selector->loadRandomPreset();
        EXPECT_EQ (message, "");
        EXPECT_FALSE (processor.presetManager.getLoadedTitle().startsWith ("Broken")) << processor.presetManager.getLoadedTitle();
        EXPECT_NE (processor.presetManager.getLoadedTitle(), "");
    }
}

/** The dialogs are drawn in the palette, titled as they say, and a save
    dialog puts the keyboard into its name field. */
TEST_F (Selector, DialogsAreInThePaletteAndSaveDialogsFocusTheirNameField)
{
    struct Case
    {
        std::function<void()> launch;
        const char* title;
        bool saves;
    };
    const Case cases[] = {
        { [&] { selector->launchSaveAs(); }, "Save Preset", true },
        { [&] { selector->launchOpen(); }, "Load Preset", false },
        { [&] { selector->launchCreatePresetPack(); }, "Create Preset Pack From...", false },
        { [&] { selector->launchUnpackPresetPack(); }, "Open Preset Pack", false },
    };

    for (const auto& c : cases)
    {
        c.launch();
        auto* window = selector->openDialogWindow();
        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_EQ (window->findColour (juce::ResizableWindow::backgroundColourId), lookAndFeel.backgroundColour) << c.title;
        EXPECT_EQ (window->findColour (juce::TextButton::textColourOffId), lookAndFeel.counterBackgroundColour) << c.title;

        if (c.saves)
        {
            EXPECT_TRUE (
                pumpUntil ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }));
        }

        window->setVisible (false); // cancelled
        EXPECT_TRUE (pumpUntil ([&] { return ! selector->isDialogOpen(); })) << c.title;
    }
}
} // namespace
