/*
 * Picks a random preset other than the selected one. `candidates` gathers the eligible ids,
 * `uniformIndex` turns one engine draw into an unbiased index, and `pick` runs both under the
 * library's lock, so the preset lists and the shared engine are read and advanced together.
 */
#include "RandomPreset.h"

namespace random_preset
{
using juce::vorn_gui::PresetComponent;

std::vector<int> candidates (const juce::vorn_gui::PresetManager& library)
{
    // A selected id below firstPresetId is a command, not a preset, so nothing is left out of the
    // candidates.
    const auto current = library.selectedId >= PresetComponent::firstPresetId ? library.selectedId : -1;
    std::vector<int> ids;

    for (const auto& [id, preset] : library.factoryPresets)
        if (id != current)
            ids.push_back (id);

    for (const auto& [id, preset] : library.userPresets)
        if (id != current && preset.file.existsAsFile())
            ids.push_back (id);

    return ids;
}

int uniformIndex (std::minstd_rand& engine, int count)
{
    jassert (count > 0);
    using Draw = std::minstd_rand::result_type;
    const auto span = (Draw) (std::minstd_rand::max() - std::minstd_rand::min() + 1);
    const auto n = (Draw) count;
    // Draws at or above `accepted` are thrown away and drawn again. With minstd_rand the span is
    // 2147483646; for count 4 that leaves a remainder of 2, so accepted is 2147483644 and the top
    // two draws are rejected. For count 3 the remainder is 0 and no draw is rejected.
    const auto accepted = span - span % n;

    for (;;)
    {
        const auto draw = (Draw) (engine() - std::minstd_rand::min());

        if (draw < accepted)
            return (int) (draw % n);
    }
}

int pick (juce::vorn_gui::PresetManager& library)
{
    const juce::ScopedLock hold (library.lock);
    const auto ids = candidates (library);

    // The selected preset is already left out, so at least two other presets are needed for a
    // random choice.
    if (ids.size() < 2)
        return -1;

    return ids[(size_t) uniformIndex (library.randomEngine, (int) ids.size())];
}
} // namespace random_preset
