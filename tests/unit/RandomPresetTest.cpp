// The random preset: never the current one, only presets that exist,
// nothing with fewer than two to choose from, every candidate reachable.
#include "../support/TemporaryFolder.h"
#include <PluginProcessor.h>
#include <gtest/gtest.h>

namespace
{
using juce::vorn_gui::PresetManager;

/** A library of `factoryCount` factory presets and the user files given. */
struct SmallLibrary
{
    SmallLibrary (int factoryCount, const juce::StringArray& userFiles)
    {
        for (const auto& name : userFiles)
            folder.folder.getChildFile (name).create();

        library = std::make_unique<PresetManager> (&processor, folder.folder, ".pl11", [factoryCount] (PresetManager& m) {
            juce::Array<PresetManager::FactoryPreset*> presets;
            for (int i = 0; i < factoryCount; ++i)
                presets.add (m._addFactoryPreset ("F" + juce::String (i), "x", 1));
            m._addFactoryCategory ("Root", { m._addFactoryCategory ("All", presets) }, true);
        });
    }

    int userId (const juce::String& name) { return library->getPresetId (folder.folder.getChildFile (name)); }

    std::vector<int> factoryIds() const
    {
        std::vector<int> ids;
        for (const auto& preset : library->factoryListing())
            ids.push_back (preset.id);
        return ids;
    }

    PluginProcessor processor;
    TemporaryFolder folder { "random-preset" };
    std::unique_ptr<PresetManager> library;
};

TEST (RandomPreset, CandidatesAreFactoryThenExistingUserPresetsWithoutTheCurrentOne)
{
    SmallLibrary small (3, { "a.pl11", "b.pl11" });
    auto& library = *small.library;
    const auto a = small.userId ("a.pl11"), b = small.userId ("b.pl11");
    const auto factory = small.factoryIds();

    library.markLoaded (factory[1]);
    EXPECT_EQ (library.randomCandidates(), (std::vector<int> { factory[0], factory[2], a, b }));

    small.folder.folder.getChildFile ("a.pl11").deleteFile();
    library.markLoaded (4); // a command: nothing is excluded
    EXPECT_EQ (library.randomCandidates(), (std::vector<int> { factory[0], factory[1], factory[2], b }));
}

TEST (RandomPreset, NothingIsPickedWithFewerThanTwoCandidates)
{
    struct Case
    {
        int factoryCount;
        bool currentIsFirst;
        int expectedCandidates;
    };

    for (const auto c : { Case { 0, false, 0 }, Case { 1, false, 1 }, Case { 2, true, 1 }, Case { 2, false, 2 } })
    {
        SmallLibrary small (c.factoryCount, {});
        auto& library = *small.library;
        if (c.currentIsFirst)
            library.markLoaded (small.factoryIds().front());
        EXPECT_EQ ((int) library.randomCandidates().size(), c.expectedCandidates);
        EXPECT_EQ (library.pickRandomPreset() == -1, c.expectedCandidates < 2) << c.factoryCount;
    }
}

TEST (RandomPreset, PicksAreUniformAndNeverTheCurrentPreset)
{
    SmallLibrary small (4, {});
    auto& library = *small.library;
    library.markLoaded (small.factoryIds().front());
    std::map<int, int> counts;

    for (int i = 0; i < 3000; ++i)
        ++counts[library.pickRandomPreset()];

    EXPECT_EQ (counts.size(), 3u);
    EXPECT_EQ (counts.count (library.getSelectedId()), 0u);
    for (const auto& [id, count] : counts)
        EXPECT_NEAR (count, 1000, 120) << id;

    // Rejection keeps the draw uniform: of the engine's 2^31 - 2 values the
    // two highest would favour indices 0 and 1 for a count of 4, and are
    // drawn again. This seed makes the next value the highest of all.
    std::minstd_rand engine (247665088);
    EXPECT_EQ (juce::vorn_gui::uniformIndex (engine, 4), 3); // plain modulo would give 1
    EXPECT_EQ (engine(), (std::minstd_rand::result_type) ((2147483646ull * 48271 * 48271) % 2147483647));
}
} // namespace
