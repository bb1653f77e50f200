#pragma once

#include <PluginProcessor.h>

#include <cstdlib>

/** The settings the processing benchmarks play: the defaults, the worst case
    in series and in parallel (three stages at 120 %, 91 segments of 1 µs),
    and one factory preset of each category. */
namespace bench_settings
{
struct Setting
{
    const char* name;
    const char* preset; // a factory preset, or null
    bool worstCase;
    bool parallel;
};

inline const Setting all[] = {
    { "defaults", nullptr, false, false },
    { "worstSeries", nullptr, true, false },
    { "worstParallel", nullptr, true, true },
    { "bass_LolAsIf", "Lol as if", false, false },
    { "drums_Overdriven", "Overdriven", false, false },
    { "guitar_Funboi", "Funboi", false, false },
    { "oneStage_Twinkle", "Twinkle", false, false },
    { "series_QuiteMaximal", "Quite maximal", false, false },
    { "parallel_BlackSaint", "Black saint", false, false },
};

inline const Setting& defaults = all[0];
inline const Setting& worstSeries = all[1];

inline void set (PluginProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.tree.parameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline void apply (PluginProcessor& processor, const Setting& setting)
{
    if (setting.preset != nullptr)
    {
        const auto& library = processor.presetManager;
        const auto factory = library.sourceOf (library.factoryPresetIdNamed (setting.preset));
        auto bytes = factory.has_value() ? factory->data : juce::MemoryBlock();

        if (! processor.loadPresetState (bytes))
            std::abort(); // a benchmark of the wrong setting would mislead
    }

    if (setting.worstCase)
    {
        set (processor, "Mode", setting.parallel ? 1.0f : 0.0f);

        for (int stage = 1; stage <= 3; ++stage)
        {
            set (processor, ModelTree::ArgType_toString (ModelTree::SegSize, stage), 1);
            set (processor, ModelTree::ArgType_toString (ModelTree::NSegs, stage), 91);
            set (processor, ModelTree::ArgType_toString (ModelTree::SegMix, stage), 120);
        }
    }
}
} // namespace bench_settings
