#pragma once

#include <vorn_gui/vorn_gui.h>

#include <vector>

namespace random_preset
{
/** The ids a random pick chooses from: every factory preset, then every
    user preset whose file exists, each in ascending order, without the
    selected preset. */
std::vector<int> candidates (const juce::vorn_gui::PresetManager& library);

/** An index from 0 to count - 1, uniform: the engine's draws that would
    favour the low indices are rejected. */
int uniformIndex (std::minstd_rand& engine, int count);

/** The id to select with the library's engine (which keeps its advanced
    state), or -1 when fewer than two presets can be chosen. */
int pick (juce::vorn_gui::PresetManager& library);
} // namespace random_preset
