/*
 * Tests how presets are encoded, loaded and saved. It checks applyBitShift on known bytes and on
 * round trips, and that a preset load is a single undo step whose undo and redo keep the rest of
 * the edit history. It also checks that foreign bytes are refused without any change. For saving,
 * it checks that a save writes exactly the shifted state data and clears presetModified. A save
 * that fails for any reason leaves the target file and the flag untouched, and a save keeps
 * read-only files, symbolic links and permission bits as they were. The Loader fixture wires a
 * DisplayRecorder into each processor so tests can count what the display was told.
 */
#include "../support/ProcessorProbes.h"
#include "../support/TemporaryFolder.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using juce::vorn_gui::applyBitShift;

// Each value contributes one byte, the first byte of the int in memory, so every value passed here
// is kept within 0 to 255.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

// The block acts as one number whose first byte is least significant. Shifting 0x80 left by 1
// carries into a new second byte, giving {0x00, 0x01}. Shifting right by 1 empties that last byte,
// which is dropped, leaving {0x80}. Shifting 0x07 right by 2 discards the two low bits and leaves
// 0x01.
TEST (BitShift, KnownValues)
{
    auto block = bytes ({ 0x01 });
    applyBitShift (block, 5);
    EXPECT_EQ (block, bytes ({ 0x20 }));

    block = bytes ({ 0x80 });
    applyBitShift (block, 1);
    EXPECT_EQ (block, bytes ({ 0x00, 0x01 }));

    block = bytes ({ 0x00, 0x01 });
    applyBitShift (block, -1);
    EXPECT_EQ (block, bytes ({ 0x80 }));

    block = bytes ({ 0x07 });
    applyBitShift (block, -2);
    EXPECT_EQ (block, bytes ({ 0x01 }));
}

TEST (BitShift, RoundTripsDropOnlyTrailingZeroBytes)
{
    // A fixed seed gives the same bytes on every run, so any failure reproduces.
    juce::Random random (4);

    for (int size : { 1, 2, 9, 300, 4096 })
        for (int trailingZeros : { 0, 1, 3 })
        {
            juce::MemoryBlock block;
            for (int i = 0; i < size; ++i)
            {
                // The last data byte is forced to 1 to 255. This keeps expected free of trailing
                // zeros, which a round trip would strip.
                const auto b = (juce::uint8) (i == size - 1 ? 1 + random.nextInt (255) : random.nextInt (256));
                block.append (&b, 1);
            }
            const auto expected = block;
            // Appends trailingZeros zero bytes after the copy is taken. Only expected lacks them,
            // so the comparison shows that the round trip drops exactly these bytes.
            block.append (juce::MemoryBlock ((size_t) trailingZeros, true).getData(), (size_t) trailingZeros);

            applyBitShift (block, 5);
            applyBitShift (block, -5);
            EXPECT_EQ (block, expected) << size << " bytes, " << trailingZeros << " zeros";
        }

    // Every byte of an all-zero block is a trailing zero, so nothing survives the shift.
    juce::MemoryBlock zeros (16, true);
    applyBitShift (zeros, 5);
    EXPECT_TRUE (zeros.isEmpty());
}

/** A preset file's bytes, made from a processor whose parameters were set by
    `configure`. */
juce::MemoryBlock presetFile (std::function<void (PluginProcessor&)> configure)
{
    // A throwaway processor is configured, serialised and shifted by its own create_BIT_SHIFT.
    // This is the same encoding that SavedFilesLoadBackAndClearTheMarker checks against a written
    // file.
    PluginProcessor source;
    configure (source);
    juce::MemoryBlock block;
    source.getStateData (block, false);
    applyBitShift (block, source.create_BIT_SHIFT());
    return block;
}

class Loader : public testing::Test
{
protected:
    void SetUp() override { processor.display = &display; }
    // Members are destroyed in reverse order, so display goes before processor. Clearing the
    // pointer here keeps processor from holding a dangling display.
    void TearDown() override { processor.display = nullptr; }

    PluginProcessor processor;
    DisplayRecorder display;
    // gtest builds a new fixture for each test, so every test gets freshly made presets. A and B
    // differ in Tone, and each also sets a parameter the other leaves at its default, so an undo
    // between them is visible.
    juce::MemoryBlock presetA = presetFile ([] (PluginProcessor& p) {
        setPlain (p, "Tone", 10);
        setPlain (p, "2- Seg Mix", 30);
    });
    juce::MemoryBlock presetB = presetFile ([] (PluginProcessor& p) {
        setPlain (p, "Tone", 90);
        setPlain (p, "Mode", 1);
    });
};

TEST_F (Loader, LoadIsOneStepWhoseUndoRestoresAndCanBeRedone)
{
    // Through the framework's own type, as the tree and the loader hold it.
    juce::UndoManager& history = *processor.undoManager;
    // Each edit opens its own transaction, so each property change becomes one separate undo step.
    auto edit = [this, &history] (const char* property) {
        history.beginNewTransaction();
        processor.tree.state.setProperty (property, 1, &history);
    };

    setPlain (processor, "Tone", 55);
    // The load works on a copy, so presetA stays as built.
    auto data = presetA;
    ASSERT_TRUE (processor.loadPresetState (data));
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 10.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Mix"), 30.0f);
    // After the undo, canUndo is false, which shows the load was the only undoable step: Tone
    // returns to 55 and "2- Seg Mix" to 0 in one go.
    EXPECT_TRUE (history.canUndo());

    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 55.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "2- Seg Mix"), 0.0f);
    EXPECT_FALSE (history.canUndo());
    EXPECT_TRUE (history.canRedo());
    EXPECT_EQ (display.loadedPresetShown, 1); // what the undo brought back is shown

    // The next edits start a new branch of the history, which undoes one
    // step at a time and stays through later undos.
    edit ("first");
    edit ("second");
    EXPECT_TRUE (history.undo());
    EXPECT_FALSE (processor.tree.state.hasProperty ("second"));
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (history.undo());
    EXPECT_FALSE (processor.tree.state.hasProperty ("first"));
    EXPECT_TRUE (history.redo());
    EXPECT_TRUE (history.redo());
    EXPECT_TRUE (processor.tree.state.hasProperty ("second"));
}

/** Undoing a preset load never loses the history, whatever loaded it: the
    user's edit, the load, undo, redo, undo, undo walk back and forth, and
    the last undo takes back the edit made before the load (before, the
    undo of a load wiped the history, so neither redo nor the earlier undo
    did anything). */
TEST_F (Loader, UndoAndRedoAroundEveryKindOfLoadKeepTheHistory)
{
    const TemporaryFolder temporary ("loader-history");
    const auto opened = temporary.folder.getChildFile ("Opened.pl11");
    ASSERT_TRUE (opened.replaceWithData (presetB.getData(), presetB.getSize()));

    // Each entry pairs a label used in failure messages with a function that performs that kind of
    // load and reports success.
    const std::pair<const char*, std::function<bool()>> loads[] = {
        { "a factory preset (menu, arrows, random)",
          [this] { return processor.presetManager.loadPreset (processor.presetManager.factoryPresetIdNamed ("Funboi")).wasOk(); } },
        { "New or reset",
          [this] {
              // The defaults are loaded first, and only then is the manager told that nothing is
              // loaded, so the title is cleared for a reset.
              const auto loaded = processor.loadDefaultState();
              processor.presetManager.markNothingLoaded();
              return loaded;
          } },
        { "a file opened from outside",
          [this, &opened] {
              juce::MemoryBlock bytes;
              if (! opened.loadFileAsData (bytes) || ! processor.loadPresetState (bytes))
                  return false;
              // The file is adopted only after its bytes loaded successfully, so a refused file
              // never becomes the loaded one.
              processor.presetManager.adoptFile (opened);
              return true;
          } },
    };

    for (const auto& [kind, load] : loads)
    {
        // Each kind starts from the defaults, with a history of its own.
        PluginProcessor fresh;
        juce::MemoryBlock start;
        fresh.getStateData (start, false);
        ASSERT_TRUE (processor.setFromStateData (start.getData(), (int) start.getSize())) << kind;
        const auto original = plainValue (processor, "1- Seg Mix");

        // The edit goes through userUpdateValue, which makes it an undoable step before the load.
        processor.userUpdateValue ("1- Seg Mix", 60);
        ASSERT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 60.0f) << kind;
        ASSERT_TRUE (load()) << kind;
        const auto loaded = plainValue (processor, "1- Seg Mix");
        const auto loadedTitle = processor.presetManager.getLoadedTitle();
        // The loaded value must differ from 60, or the undo and redo checks below could not tell
        // the two states apart.
        ASSERT_NE (loaded, 60.0f) << kind;

        EXPECT_TRUE (processor.userEdits.undo()) << kind;
        EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 60.0f) << kind;
        EXPECT_TRUE (processor.userEdits.redo()) << kind;
        EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), loaded) << kind;
        // A file opened from outside is never recorded in the state, so a
        // redo brings its values back but cannot name it.
        if (std::string (kind) != "a file opened from outside")
        {
            EXPECT_EQ (processor.presetManager.getLoadedTitle(), loadedTitle) << kind << ": the redo names what it loaded";
        }
        EXPECT_TRUE (processor.userEdits.undo()) << kind;
        EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), 60.0f) << kind;
        EXPECT_TRUE (processor.userEdits.undo()) << kind;
        EXPECT_FLOAT_EQ (plainValue (processor, "1- Seg Mix"), original) << kind;
        // After walking back past the edit, the redo side still holds it, so neither undo
        // discarded the history.
        EXPECT_TRUE (processor.tree.undoManager.canRedo()) << kind;
    }
}

TEST_F (Loader, UndoAfterTwoLoadsReturnsToTheFirstPreset)
{
    auto a = presetA, b = presetB;
    ASSERT_TRUE (processor.loadPresetState (a));
    ASSERT_TRUE (processor.loadPresetState (b));
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 90.0f);

    // One undo takes back only the second load: Tone returns to preset A's 10, and Mode to its
    // default of 0.
    ASSERT_TRUE (processor.tree.undoManager.undo());
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 10.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Mode"), 0.0f);

    // The first load stays undoable: back to the defaults.
    ASSERT_TRUE (processor.tree.undoManager.undo());
    // 75 is the Tone default of a fresh processor, reached once both loads are undone.
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 75.0f);
    EXPECT_FALSE (processor.tree.undoManager.canUndo());
}

TEST_F (Loader, ForeignBytesAreRefusedWithNothingChanged)
{
    setPlain (processor, "Tone", 44);
    // This opens an undoable transaction, so the check at the end can show that a refused load
    // leaves existing history in place.
    processor.tree.undoManager.beginNewTransaction();
    processor.tree.state.setProperty ("edit", 1, &processor.tree.undoManager);

    const char zipHeader[] = "PK\x03\x04 not a preset at all";
    // The size minus one leaves out the literal's terminating null.
    juce::MemoryBlock foreign (zipHeader, sizeof (zipHeader) - 1);
    EXPECT_FALSE (processor.loadPresetState (foreign));
    EXPECT_FLOAT_EQ (plainValue (processor, "Tone"), 44.0f);
    EXPECT_TRUE (processor.tree.undoManager.canUndo());
}

TEST_F (Loader, SavedFilesLoadBackAndClearTheMarker)
{
    const juce::TemporaryFile temporary (".pl11");
    const auto file = temporary.getFile();
    // The file is created first because a save to a missing file is refused (see
    // SavingToAMissingFileOrAFolderWritesNothing).
    ASSERT_TRUE (file.create());

    setPlain (processor, "3- N Segs", 64);
    ASSERT_TRUE (processor.presetModified.load());
    display.shown.clear();

    ASSERT_TRUE (processor.savePresetState (file));
    EXPECT_FALSE (processor.presetModified.load());
    // The display is told exactly once, with false, that the preset is no longer modified.
    EXPECT_EQ (display.shown, std::vector<bool> { false });

    juce::MemoryBlock expected;
    processor.getStateData (expected, false);
    applyBitShift (expected, processor.create_BIT_SHIFT());
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The file must hold exactly the state data shifted by create_BIT_SHIFT, the same bytes
    // presetFile builds.
    EXPECT_EQ (written, expected);

    PluginProcessor other;
    ASSERT_TRUE (other.loadPresetState (written));
    EXPECT_FLOAT_EQ (plainValue (other, "3- N Segs"), 64.0f);
}

TEST_F (Loader, AFailedSaveRestoresTheFlagSilently)
{
    setPlain (processor, "Tone", 20);
    display.shown.clear();

    // A file that exists but next to which nothing can be written, even as
    // the superuser.
    const juce::File unwritable ("/proc/version");
    ASSERT_TRUE (unwritable.existsAsFile());

    EXPECT_FALSE (processor.savePresetState (unwritable));
    EXPECT_TRUE (processor.presetModified.load());
    // The display still receives one false notification, yet presetModified ends true because the
    // save did not happen.
    EXPECT_EQ (display.shown, std::vector<bool> { false });
}

/** A loader whose state cannot be serialised. */
struct EmptyStateLoader : juce::vorn_gui::PresetManager::PresetLoader, juce::vorn_gui::FileServerManager::KeyMaker
{
    // The object is its own key maker, so the save path has everything it needs apart from a state
    // that serialises.
    EmptyStateLoader() { keyMaker = this; }
    // The state is always empty, which gives the save nothing to write.
    void getStateData (juce::MemoryBlock& destination, bool) override { destination.reset(); }
    bool setFromStateData (const void*, int) override { return false; }
    bool restoreStateData (const void*, int) override { return false; }
    void initDefault() override {}
    bool rewriteAsPresetState (const void*, int, juce::MemoryBlock&) override { return false; }
    int create_BIT_SHIFT() const override { return 5; }
};

TEST (PresetSave, AStateThatCannotBeSerialisedLeavesTheUsersFileAndFails)
{
    const juce::TemporaryFile temporary (".pl11");
    const auto file = temporary.getFile();
    ASSERT_TRUE (file.replaceWithText ("the user's preset"));

    EmptyStateLoader loader;
    loader.presetModified = true;
    // The save fails, the user's text survives unchanged, and the modified flag stays set.
    EXPECT_FALSE (loader.savePresetState (file));
    EXPECT_EQ (file.loadFileAsString(), "the user's preset");
    EXPECT_TRUE (loader.presetModified.load());
}

TEST_F (Loader, SavingToAMissingFileOrAFolderWritesNothing)
{
    const TemporaryFolder temporary ("loader");
    const auto folder = temporary.folder;
    ASSERT_TRUE (folder.isDirectory());
    const auto gone = folder.getChildFile ("deleted.pl11");

    setPlain (processor, "Tone", 20);
    EXPECT_FALSE (processor.savePresetState (gone));
    EXPECT_FALSE (processor.savePresetState (folder));
    // A default-constructed File has no path, and it is refused like the missing file and the
    // folder.
    EXPECT_FALSE (processor.savePresetState (juce::File()));
    EXPECT_FALSE (gone.exists());
    // The folder stays empty, so no failed save left a temporary or partial file behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (processor.presetModified.load());
}
} // namespace

namespace
{
/** Saving over a preset keeps what its owner set: a read-only preset is
    not overwritten (and the reason says so), a link stays a link and its
    target gets the new content, and a replaced file keeps its
    permissions. */
TEST_F (Loader, SaveKeepsReadOnlyFilesLinksAndPermissions)
{
    const TemporaryFolder temporary ("loader-protections");
    const auto folder = temporary.folder;
    const auto modeOf = [] (const juce::File& file) {
        struct stat info;
        // Returns the permission bits, including the setuid, setgid and sticky bits, or -1 when
        // stat fails.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    const auto readOnly = folder.getChildFile ("Readonly.pl11");
    ASSERT_TRUE (readOnly.replaceWithData (presetA.getData(), presetA.getSize()));
    // chmod returns 0 on success. Mode 0444 removes write permission for everyone.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    setPlain (processor, "Tone", 55);
    EXPECT_FALSE (processor.savePresetState (readOnly));
    juce::MemoryBlock after;
    ASSERT_TRUE (readOnly.loadFileAsData (after));
    EXPECT_EQ (after, presetA);
    EXPECT_EQ (modeOf (readOnly), 0444);
    // The refusal comes with a reason that whyNotWritable gives in words.
    EXPECT_EQ (juce::vorn_gui::whyNotWritable (readOnly), "the file is read-only");

    const auto target = folder.getChildFile ("Real.pl11");
    const auto link = folder.getChildFile ("Link.pl11");
    ASSERT_TRUE (target.replaceWithData (presetA.getData(), presetA.getSize()));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    // The save goes through the link, so the target's content changes while the link keeps
    // pointing at the same file.
    EXPECT_TRUE (processor.savePresetState (link));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), target);
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_NE (after, presetA);
    EXPECT_EQ (modeOf (target), 0640);
    // The pattern ".*" matches names that begin with a dot. An empty result means the save left no
    // hidden files in the folder.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}
} // namespace
