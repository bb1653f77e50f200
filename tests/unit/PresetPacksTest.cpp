// Preset packs: hostile archives write nothing outside the new import
// folder and nothing but presets inside it; packs are written whole or not
// at all, and read back to the same files.
#include "../support/ProcessorProbes.h"
#include "../support/TemporaryFolder.h"
#include <gtest/gtest.h>

namespace
{
using namespace juce::vorn_gui;

/** One entry of a crafted archive: stored, optionally as a symbolic link. */
struct Entry
{
    std::string name, data;
    bool symlink = false;
};

juce::uint32 crc32 (const std::string& data)
{
    juce::uint32 crc = 0xffffffffu;
    for (auto byte : data)
    {
        crc ^= (juce::uint8) byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A zip archive written byte by byte, as an attacker would, with any names
    and entry types. */
juce::MemoryBlock craftZip (const std::vector<Entry>& entries)
{
    juce::MemoryOutputStream out, central;
    for (const auto& e : entries)
    {
        const auto offset = (int) out.getPosition();
        const auto crc = crc32 (e.data);
        const auto size = (int) e.data.size();

        out.writeInt (0x04034b50);
        out.writeShort (20);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (0x21);
        out.writeInt ((int) crc);
        out.writeInt (size);
        out.writeInt (size);
        out.writeShort ((short) e.name.size());
        out.writeShort (0);
        out.write (e.name.data(), e.name.size());
        out.write (e.data.data(), e.data.size());

        central.writeInt (0x02014b50);
        central.writeShort (0x031e);
        central.writeShort (20);
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0x21);
        central.writeInt ((int) crc);
        central.writeInt (size);
        central.writeInt (size);
        central.writeShort ((short) e.name.size());
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0);
        central.writeShort (0);
        central.writeInt (e.symlink ? (int) 0xa1ff0000u : (int) 0x81a40000u);
        central.writeInt (offset);
        central.write (e.name.data(), e.name.size());
    }

    const auto centralOffset = (int) out.getPosition();
    out << central.getMemoryBlock();
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) central.getDataSize());
    out.writeInt (centralOffset);
    out.writeShort (0);
    return out.getMemoryBlock();
}

/** Every file below `folder`, as sorted relative paths. */
std::vector<std::string> filesBelow (const juce::File& folder)
{
    std::vector<std::string> found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        found.push_back (file.getRelativePathFrom (folder).toStdString());
    std::sort (found.begin(), found.end());
    return found;
}

/** The bytes of a real preset file of this plug-in with the tone at `tone`. */
std::string presetBytes (float tone = 20)
{
    PluginProcessor processor;
    setPlain (processor, "Tone", tone);
    juce::MemoryBlock block;
    processor.getStateData (block, false);
    applyBitShift (block, processor.create_BIT_SHIFT());
    return std::string ((const char*) block.getData(), block.getSize());
}

/** A preset file holding a crafted document: an opening tag hiding a
    comment, then thirty thousand levels of nesting (it crashed the import
    when the framework's recursive parser read it). */
std::string craftedPresetBytes()
{
    const std::string text = "<Pl11 <!--\"-->>" + juce::String::repeatedString ("<a>", 30000).toStdString();
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    PluginProcessor processor;
    applyBitShift (block, processor.create_BIT_SHIFT());
    return std::string ((const char*) block.getData(), block.getSize());
}

/** The tone of a preset file, or -1 when it is none of ours. */
float toneOf (const juce::File& file)
{
    PluginProcessor processor;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || ! processor.loadPresetState (bytes))
        return -1.0f;
    return plainValue (processor, "Tone");
}

/** The plug-in's own test of an entry: a preset of this plug-in. */
preset_packs::PresetCheck ourPresets()
{
    return [] (juce::MemoryBlock& bytes) {
        PluginProcessor processor;
        return processor.cleanPresetFile (bytes);
    };
}

struct PackCase
{
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> imported; // below the new folder
};

class HostilePacks : public testing::TestWithParam<PackCase>
{};

TEST_P (HostilePacks, WriteOnlyPresetsAndOnlyIntoTheNewFolder)
{
    const auto& p = GetParam();
    TemporaryFolder root ("packs");
    const auto presets = root.folder.getChildFile ("Presets");
    const auto outside = root.folder.getChildFile ("outside");
    ASSERT_TRUE (presets.createDirectory() && outside.createDirectory());

    // "@OUTSIDE@" stands for the real folder beside the presets, "@JUNK@"
    // for bytes that are no preset; other short contents for a real preset.
    static const auto preset = presetBytes();
    auto entries = p.entries;
    for (auto& e : entries)
        e.data = e.symlink            ? juce::String (e.data).replace ("@OUTSIDE@", outside.getFullPathName()).toStdString()
                 : e.data == "@JUNK@" ? std::string ("junk")
                 : e.data.size() < 8  ? preset
                                      : e.data;

    const auto archive = root.folder.getChildFile ("Warm_pads.pl11_pack");
    ASSERT_TRUE (archive.replaceWithData (craftZip (entries).getData(), craftZip (entries).getSize()));

    juce::File folder;
    const auto result = preset_packs::importPack (archive, presets, ".pl11", ourPresets(), folder);

    if (p.imported.empty())
    {
        EXPECT_TRUE (result.failed()) << p.name;
        EXPECT_EQ (folder, juce::File()) << p.name;
        EXPECT_TRUE (filesBelow (presets).empty()) << p.name;
    }
    else
    {
        EXPECT_TRUE (result.wasOk()) << p.name;
        EXPECT_EQ (folder, presets.getChildFile ("Warm_pads")) << p.name;
        EXPECT_EQ (filesBelow (folder), p.imported) << p.name;
        for (const auto& imported : p.imported)
            EXPECT_FLOAT_EQ (toneOf (folder.getChildFile (imported)), 20.0f) << p.name << " " << imported;
    }

    EXPECT_TRUE (filesBelow (outside).empty()) << p.name;
    EXPECT_FALSE (juce::File ("/tmp/palimpsester-pack-escape.pl11").exists()) << p.name;
    EXPECT_EQ (filesBelow (root.folder).size(), 1 + filesBelow (presets).size()) << p.name; // the archive itself
}

std::vector<Entry> manyEntries (int count)
{
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ "p" + std::to_string (i) + ".pl11", "x" });
    return entries;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, HostilePacks, testing::Values (
    PackCase { "Presets", { { "warm.pl11", "a" }, { "Pads/soft.pl11", "b" } }, { "Pads/soft.pl11", "warm.pl11" } },
    PackCase { "ClimbingName", { { "../escape.pl11", "x" }, { "ok.pl11", "y" } }, { "ok.pl11" } },
    PackCase { "ClimbingInside", { { "a/../../escape.pl11", "x" } }, {} },
    PackCase { "AbsoluteName", { { "/tmp/palimpsester-pack-escape.pl11", "x" } }, {} },
    PackCase { "DriveLetter", { { "C:/escape.pl11", "x" }, { "C:escape.pl11", "x" } }, {} },
    PackCase { "Backslashes", { { "..\\escape.pl11", "x" }, { "Pads\\soft.pl11", "x" } }, {} },
    PackCase { "LinkThenFileThroughIt", { { "link", "@OUTSIDE@", true }, { "link/escape.pl11", "x" } }, { "link/escape.pl11" } },
    PackCase { "LinkNamedLikeAPreset", { { "soft.pl11", "@OUTSIDE@", true } }, {} },
    PackCase { "HugeEntry", { { "huge.pl11", std::string ((1 << 20) + 1, 'x') }, { "small.pl11", "y" } }, { "small.pl11" } },
    PackCase { "TooManyEntries", manyEntries (1001), {} },
    PackCase { "NotPresets", { { "readme.txt", "x" }, { "run.sh", "x" }, { ".pl11", "x" } }, {} },
    PackCase { "NotOurPresets", { { "junk.pl11", "@JUNK@" }, { "ok.pl11", "y" } }, { "ok.pl11" } },
    PackCase { "OnlyJunk", { { "junk.pl11", "@JUNK@" } }, {} },
    PackCase { "CraftedDocument", { { "crafted.pl11", craftedPresetBytes() }, { "ok.pl11", "y" } }, { "ok.pl11" } },
    // The new folder is one level down: two more are listed, not three.
    PackCase { "TooDeep", { { "a/b/c/deep.pl11", "x" }, { "a/b/ok.pl11", "y" } }, { "a/b/ok.pl11" } },
    PackCase { "FolderEntries", { { "Pads/", "" }, { "Pads/soft.pl11", "b" } }, { "Pads/soft.pl11" } },
    PackCase { "NamesThatAreNotUtf8", { { "\xe0\x9e\x8c.pl11", "x" }, { "\x80\x80", "x" }, { "bad\xff.pl11", "x" }, { "ok.pl11", "y" } }, { "ok.pl11" } }),
    [] (const testing::TestParamInfo<PackCase>& testCase) { return std::string (testCase.param.name); });
// clang-format on

TEST (PresetPacks, AnImportNeverTouchesAFolderTheUserHas)
{
    TemporaryFolder root ("packs");
    const auto presets = root.folder.getChildFile ("Presets");
    const auto mine = presets.getChildFile ("Warm_pads/soft.pl11");
    ASSERT_TRUE (mine.create() && mine.replaceWithText ("mine"));

    const auto archive = root.folder.getChildFile ("Warm_pads.pl11_pack");
    const auto zip = craftZip ({ { "soft.pl11", presetBytes (33) } });
    ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

    juce::File folder;
    ASSERT_TRUE (preset_packs::importPack (archive, presets, ".pl11", ourPresets(), folder).wasOk());
    EXPECT_NE (folder, mine.getParentDirectory());
    EXPECT_FLOAT_EQ (toneOf (folder.getChildFile ("soft.pl11")), 33.0f);
    EXPECT_EQ (mine.loadFileAsString(), "mine");

    // Nothing to import into: no presets folder, an archive whose name
    // leaves nothing.
    EXPECT_EQ (preset_packs::importPack (archive, juce::File(), ".pl11", ourPresets(), folder).getErrorMessage(),
               "the presets folder is missing");
    const auto nameless = root.folder.getChildFile (".pl11_pack");
    ASSERT_TRUE (nameless.replaceWithData (zip.getData(), zip.getSize()));
    EXPECT_TRUE (preset_packs::importPack (nameless, presets, ".pl11", ourPresets(), folder).failed());
    EXPECT_EQ (folder, juce::File());
}

/** Presets kept on another disk: the presets folder is a link. The import
    follows it, and writes nowhere but below its real folder. */
TEST (PresetPacks, ALinkedPresetsFolderIsFollowed)
{
    TemporaryFolder root ("packs-linked");
    const auto real = root.folder.getChildFile ("OtherDisk/Presets");
    ASSERT_TRUE (real.createDirectory());
    const auto link = root.folder.getChildFile ("Presets");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    const auto archive = root.folder.getChildFile ("Keys.pl11_pack");
    const auto zip = craftZip ({ { "a/soft.pl11", presetBytes (44) }, { "../escape.pl11", presetBytes() } });
    ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

    juce::File folder;
    ASSERT_TRUE (preset_packs::importPack (archive, link, ".pl11", ourPresets(), folder).wasOk());
    EXPECT_EQ (folder, link.getChildFile ("Keys")); // as the library lists it
    EXPECT_EQ (filesBelow (real), std::vector<std::string> { "Keys/a/soft.pl11" });
    EXPECT_FLOAT_EQ (toneOf (link.getChildFile ("Keys/a/soft.pl11")), 44.0f);
    EXPECT_FALSE (root.folder.getChildFile ("OtherDisk/escape.pl11").exists());
}

/** However the headers describe them, an import stops once its presets add
    up to more than allowed, and leaves no folder behind. */
TEST (PresetPacks, AnImportPastItsTotalSizeStopsAndLeavesNothing)
{
    TemporaryFolder root ("packs-total");
    const auto presets = root.folder.getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    const auto preset = presetBytes();
    std::vector<Entry> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back ({ "p" + std::to_string (i) + ".pl11", preset });

    const auto archive = root.folder.getChildFile ("Big.pl11_pack");
    const auto zip = craftZip (entries);
    ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

    preset_packs::Limits limits;
    limits.maxTotalBytes = (juce::int64) preset.size() * 3;
    juce::File folder;
    const auto result = preset_packs::importPack (archive, presets, ".pl11", ourPresets(), folder, limits);
    EXPECT_TRUE (result.getErrorMessage().startsWith ("its presets add up to more than ")) << result.getErrorMessage();
    EXPECT_TRUE (filesBelow (presets).empty());
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findDirectories), 0);

    limits.maxTotalBytes = (juce::int64) preset.size() * 5;
    EXPECT_TRUE (preset_packs::importPack (archive, presets, ".pl11", ourPresets(), folder, limits).wasOk());
    EXPECT_EQ (filesBelow (folder).size(), 5u);

    // The default allows 64 MiB of presets in at most 1000 entries.
    EXPECT_EQ (preset_packs::Limits().maxTotalBytes, 64 << 20);
    EXPECT_EQ (preset_packs::Limits().maxEntries, 1000);
}

class PackRoundTrip : public testing::Test
{
protected:
    void SetUp() override
    {
        write ("warm.pl11", 11);
        write ("Pads/soft.pl11", 22);
        ASSERT_TRUE (presets().getChildFile ("Pads/notes.txt").replaceWithText ("not a preset"));
        ASSERT_TRUE (presets().getChildFile ("Pads/junk.pl11").replaceWithText ("not a preset either"));
        const auto linked = elsewhere.folder.getChildFile ("linked.bin");
        ASSERT_TRUE (linked.replaceWithData (presetBytes (33).data(), presetBytes (33).size()));
        ASSERT_TRUE (linked.createSymbolicLink (presets().getChildFile ("Pads/linked.pl11"), true));
        processor.presetManager.rescan();
    }

    void TearDown() override { presets().deleteRecursively(); }

    juce::File presets() const { return processor.presetManager.getPresetsFolder(); }

    void write (const juce::String& path, float tone)
    {
        const auto file = presets().getChildFile (path);
        const auto bytes = presetBytes (tone);
        ASSERT_TRUE (file.create() && file.replaceWithData (bytes.data(), bytes.size()));
    }

    juce::Result pack (const juce::File& folder, const juce::File& to)
    {
        const auto entries = processor.presetManager.packEntriesOf (folder);
        return entries.has_value() ? preset_packs::createPack (*entries, to, ".pl11_pack", ourPresets())
                                   : juce::Result::fail ("not listed");
    }

    PluginProcessor processor;
    TemporaryFolder elsewhere { "pack-source" }, target { "pack-target" };
};

TEST_F (PackRoundTrip, APackReadsBackToTheSameFilesWithLinksStoredAsFiles)
{
    const auto pack = target.folder.getChildFile ("Everything"); // the suffix is added
    ASSERT_TRUE (this->pack (presets(), pack).wasOk());
    const auto written = pack.withFileExtension (".pl11_pack");
    ASSERT_TRUE (written.existsAsFile());

    juce::ZipFile zip (written);
    ASSERT_EQ (zip.getNumEntries(), 3); // the junk is left out
    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_FALSE (zip.getEntry (i)->isSymbolicLink) << zip.getEntry (i)->filename;
    EXPECT_NE (zip.getEntry ("Pads/soft.pl11"), nullptr);

    const auto into = target.folder.getChildFile ("Presets");
    ASSERT_TRUE (into.createDirectory());
    juce::File folder;
    ASSERT_TRUE (preset_packs::importPack (written, into, ".pl11", ourPresets(), folder).wasOk());
    EXPECT_EQ (filesBelow (folder), (std::vector<std::string> { "Pads/linked.pl11", "Pads/soft.pl11", "warm.pl11" }));
    EXPECT_FLOAT_EQ (toneOf (folder.getChildFile ("Pads/linked.pl11")), 33.0f);
    EXPECT_FLOAT_EQ (toneOf (folder.getChildFile ("Pads/soft.pl11")), 22.0f);
    EXPECT_FALSE (folder.getChildFile ("Pads/linked.pl11").isSymbolicLink());

    // Imported into the library's own folder, every preset is listed.
    juce::File own;
    ASSERT_TRUE (preset_packs::importPack (written, presets(), ".pl11", ourPresets(), own).wasOk());
    processor.presetManager.rescan();
    for (const auto* path : { "warm.pl11", "Pads/soft.pl11", "Pads/linked.pl11" })
        EXPECT_NE (processor.presetManager.getPresetId (own.getChildFile (path)), -1) << path;
}

/** The chooser asks before replacing the file the user typed, "Pads"; the
    suffix added afterwards must not turn that into replacing a pack the
    user has, "Pads.pl11_pack", without asking. */
TEST_F (PackRoundTrip, ASuffixAddedToTheChosenNameNeverReplacesAnExistingPack)
{
    const auto existing = target.folder.getChildFile ("Pads.pl11_pack");
    ASSERT_TRUE (existing.replaceWithText ("the user's pack"));

    ASSERT_TRUE (pack (presets(), target.folder.getChildFile ("Pads")).wasOk());
    EXPECT_EQ (existing.loadFileAsString(), "the user's pack");
    const auto packs = target.folder.findChildFiles (juce::File::findFiles, false, "*.pl11_pack");
    ASSERT_EQ (packs.size(), 2);
    const auto written = packs[0] == existing ? packs[1] : packs[0];
    EXPECT_TRUE (written.getFileName().startsWith ("Pads")) << written.getFileName();
    EXPECT_EQ (juce::ZipFile (written).getNumEntries(), 3);

    // Chosen with its suffix, the file is the one the user agreed to replace.
    ASSERT_TRUE (pack (presets(), existing).wasOk());
    EXPECT_EQ (juce::ZipFile (existing).getNumEntries(), 3);
}

TEST_F (PackRoundTrip, APresetThatCannotBeReadLeavesTheEarlierPackAsItWas)
{
    const auto earlier = target.folder.getChildFile ("Everything.pl11_pack");
    ASSERT_TRUE (earlier.replaceWithText ("the earlier pack"));
    ASSERT_TRUE (presets().getChildFile ("warm.pl11").deleteFile()); // removed after the scan

    EXPECT_EQ (pack (presets(), earlier).getErrorMessage(), "“warm.pl11”: the file is gone");
    EXPECT_EQ (earlier.loadFileAsString(), "the earlier pack");
    EXPECT_EQ (target.folder.getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary file either
    EXPECT_FALSE (pack (target.folder, earlier).wasOk());                       // a folder the library does not list
}
} // namespace
