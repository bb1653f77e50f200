// The random preset: never the current one, only presets that exist,
// nothing with fewer than two to choose from, every candidate reachable.
#include "../support/TemporaryFolder.h"
#include <PluginProcessor.h>
#include <editor/RandomPreset.h>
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

        library = std::make_unique<PresetManager> (&processor, folder.folder, ".pl11", [factoryCount] (PresetManager& m)
        {
            juce::Array<PresetManager::FactoryPreset*> presets;
            for (int i = 0; i < factoryCount; ++i)
                presets.add (m._addFactoryPreset ("F" + juce::String (i), "x", 1));
            m._addFactoryCategory ("All", presets);
        });
    }

    int userId (const juce::String& name) { return library->getPreset (folder.folder.getChildFile (name))->id; }

    PluginProcessor processor;
    TemporaryFolder folder { "random-preset" };
    std::unique_ptr<PresetManager> library;
};

TEST (RandomPreset, CandidatesAreFactoryThenExistingUserPresetsWithoutTheCurrentOne)
{
    SmallLibrary small (3, { "a.pl11", "b.pl11" });
    auto& library = *small.library;
    const auto a = small.userId ("a.pl11"), b = small.userId ("b.pl11");
    std::vector<int> factory;
    for (const auto& entry : library.factoryPresets)
        factory.push_back (entry.first);

    library.selectedId = factory[1];
    EXPECT_EQ (random_preset::candidates (library), (std::vector<int> { factory[0], factory[2], a, b }));

    small.folder.folder.getChildFile ("a.pl11").deleteFile();
    library.selectedId = 4; // a command: nothing is excluded
    EXPECT_EQ (random_preset::candidates (library), (std::vector<int> { factory[0], factory[1], factory[2], b }));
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
        library.selectedId = c.currentIsFirst ? library.factoryPresets.begin()->first : -1;
        EXPECT_EQ ((int) random_preset::candidates (library).size(), c.expectedCandidates);
        EXPECT_EQ (random_preset::pick (library) == -1, c.expectedCandidates < 2) << c.factoryCount;
    }
}

TEST (RandomPreset, PicksAreUniformAndNeverTheCurrentPreset)
{
    SmallLibrary small (4, {});
    auto& library = *small.library;
    library.selectedId = library.factoryPresets.begin()->first;
    std::map<int, int> counts;

    for (int i = 0; i < 3000; ++i)
        ++counts[random_preset::pick (library)];

    EXPECT_EQ (counts.size(), 3u);
    EXPECT_EQ (counts.count (library.selectedId), 0u);
    for (const auto& [id, count] : counts)
        EXPECT_NEAR (count, 1000, 120) << id;

    // Rejection keeps the draw uniform: of the engine's 2^31 - 2 values the
    // two highest would favour indices 0 and 1 for a count of 4, and are
    // drawn again. This seed makes the next value the highest of all.
    std::minstd_rand engine (247665088);
    EXPECT_EQ (random_preset::uniformIndex (engine, 4), 3); // plain modulo would give 1
    EXPECT_EQ (engine(), (std::minstd_rand::result_type) ((2147483646ull * 48271 * 48271) % 2147483647));
}
} // namespace
