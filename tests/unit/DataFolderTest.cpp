/*
 * Checks how FileServerManager picks a data folder from an ordered list of base folders, makes the
 * data and presets folders, and reports why presets cannot be kept. It also checks how createFile
 * and createDirectory treat existing paths, and where the default bases come from. Each test works
 * inside a temporary folder of its own, and /proc serves as a base where nothing can be made.
 */
#include <ProductIdentity.h>
#include <vorn_gui/vorn_gui.h>
#include "../support/TemporaryFolder.h"
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using juce::vorn_gui::FileServerManager;

class DataFolder : public testing::Test
{
protected:
    juce::File base (const char* name) const { return root.getChildFile (name); }
    // The folder name is appended as text rather than as a child, so it carries its own leading
    // separator, as the full path expected when creating in the second base shows.
    static juce::File dataFolderIn (const juce::File& b) { return juce::File (b.getFullPathName() + product_identity::dataFolderName()); }

    // Declared before root so that it is built first; root copies its folder.
    const TemporaryFolder temporary { "datafolder" };
    const juce::File root = temporary.folder;
};

TEST_F (DataFolder, TheFirstBaseThatHasTheFolderWins)
{
    // Both later bases already hold the folder, so the earlier of them must be chosen.
    for (auto* name : { "third", "fourth" })
        ASSERT_TRUE (dataFolderIn (base (name)).createDirectory());

    const FileServerManager manager (product_identity::dataFolderPlace(),
                                     { base ("first"), base ("second"), base ("third"), base ("fourth") });

    EXPECT_EQ (manager.dataFolder, dataFolderIn (base ("third")));
    EXPECT_EQ (manager.presetsFolder, dataFolderIn (base ("third")).getChildFile ("Presets"));
    // An existing data folder without presets folder gets one.
    EXPECT_TRUE (manager.presetsFolder.isDirectory());
    // Bases searched before the chosen one are left uncreated.
    EXPECT_FALSE (base ("first").exists());
    EXPECT_FALSE (base ("second").exists());
}

TEST_F (DataFolder, WithoutOneItIsCreatedInTheFirstWritableBase)
{
    // Nothing can be created below /proc, not even by the superuser.
    const FileServerManager manager (product_identity::dataFolderPlace(),
                                     { juce::File ("/proc/palimpsester"), base ("second"), base ("third") });

    // The first base cannot hold it, so the folder is made in the second, and the search stops
    // there.
    EXPECT_EQ (manager.dataFolder, dataFolderIn (base ("second")));
    EXPECT_TRUE (manager.presetsFolder.isDirectory());
    EXPECT_EQ (manager.dataFolder.getFullPathName(), base ("second").getFullPathName() + "/Quillmark/Palimpsester_v1-1");
    EXPECT_FALSE (base ("third").exists());
}

TEST_F (DataFolder, NoWritableBaseLeavesBothFoldersUnset)
{
    const FileServerManager manager (product_identity::dataFolderPlace(), juce::Array<juce::File> { juce::File ("/proc/palimpsester") });
    // With no base able to hold it, both folders stay default rather than naming folders that were
    // never made.
    EXPECT_EQ (manager.dataFolder, juce::File());
    EXPECT_EQ (manager.presetsFolder, juce::File());
}

TEST_F (DataFolder, CreateFileLeavesAnExistingFileAlone)
{
    const auto file = root.getChildFile ("deep/down/preset.pl11");
    EXPECT_TRUE (juce::vorn_gui::createFile (file, 5, 100));
    ASSERT_TRUE (file.replaceWithText ("content"));

    // A second call on an existing file must return within 100 ms and keep its content, whatever
    // waiting its numeric arguments allow.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (juce::vorn_gui::createFile (file, 5, 100));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 100u);
    EXPECT_EQ (file.loadFileAsString(), "content");

    EXPECT_TRUE (juce::vorn_gui::createDirectory (root.getChildFile ("a/b"), 5, 100));
    // createFile reports failure on a path that is already a directory.
    EXPECT_FALSE (juce::vorn_gui::createFile (root.getChildFile ("a/b"), 1, 0));
}

TEST_F (DataFolder, BaseLocationsStayInTheUsersFoldersOrTheOverride)
{
    // The override is saved here so that it can be put back at the end.
    const auto* saved = std::getenv (product_identity::dataRootVariable);
    const juce::String savedRoot (saved != nullptr ? saved : "");

    setenv (product_identity::dataRootVariable, root.getFullPathName().toRawUTF8(), 1);
    // With the override set, it is the only base.
    EXPECT_EQ (FileServerManager::defaultBaseLocations (product_identity::dataRootVariable), juce::Array<juce::File> { root });

    unsetenv (product_identity::dataRootVariable);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
#if JUCE_LINUX
    // With the override gone on Linux, the XDG data folder comes first and every other base lies
    // at or below the home folder.
    setenv ("XDG_DATA_HOME", root.getChildFile ("xdg").getFullPathName().toRawUTF8(), 1);
    const auto bases = FileServerManager::defaultBaseLocations (product_identity::dataRootVariable);
    unsetenv ("XDG_DATA_HOME");
    ASSERT_FALSE (bases.isEmpty());
    EXPECT_EQ (bases[0], root.getChildFile ("xdg"));
    for (const auto& b : bases)
        EXPECT_TRUE (b == root.getChildFile ("xdg") || b.isAChildOf (home) || b == home) << b.getFullPathName();
#endif

    setenv (product_identity::dataRootVariable, savedRoot.toRawUTF8(), 1);
}
} // namespace

namespace
{
/** A data folder that cannot hold presets costs no waiting (the host's
    message thread builds the plug-in), and says why. */
TEST_F (DataFolder, AnUnusablePresetsFolderCostsNoWaitingAndSaysWhy)
{
    // A data folder whose Presets entry is an ordinary file.
    const auto data = dataFolderIn (base ("file"));
    ASSERT_TRUE (data.createDirectory());
    ASSERT_TRUE (data.getChildFile ("Presets").replaceWithText ("not a folder"));

    struct Case
    {
        const char* name;
        juce::Array<juce::File> bases;
        const char* reason;
    };
    // contains ("") holds for any text, so for the usable folder only the last check, that
    // presetsProblem is empty, has force.
    const Case cases[] = { { "Presets is a file", { base ("file") }, "is a file, not a folder" },
                           { "no base can hold the data folder", { juce::File ("/proc/palimpsester") }, "cannot be made" },
                           { "a usable folder", { base ("fine") }, "" } };

    for (const auto& c : cases)
    {
        const auto start = juce::Time::getMillisecondCounter();
        const FileServerManager manager (product_identity::dataFolderPlace(), c.bases);
        // Each construction, failing or not, must finish within 100 ms.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 100u) << c.name;
        EXPECT_TRUE (manager.presetsProblem.contains (c.reason)) << c.name << ": " << manager.presetsProblem;
        EXPECT_EQ (manager.presetsProblem.isEmpty(), juce::String (c.reason).isEmpty()) << c.name;
    }
}
} // namespace
