#pragma once

#include "RenderOptions.h"

#include <PluginProcessor.h>

/** The plug-in's settings for a render: a preset, a preset file or a saved
    state, then the overrides, all checked and applied once to a template
    instance and kept as one state block that every rendering instance
    restores. */
namespace render_settings
{
/** Applies the options' settings to `processor`; false with a reason on
    the first one that cannot be applied. */
bool apply (PluginProcessor& processor, const RenderOptions& options, juce::String& error);

/** Sets one parameter from "ID or name=value"; false with a reason (an
    unknown name, no number, a value out of range with the range). */
bool applyOverride (PluginProcessor& processor, const juce::String& assignment, juce::String& error);

/** The lists for --list-presets and --list-parameters. The parameter list
    comes as a table for people ("text"), or for programs as tab-separated
    values with a header ("tsv") or a JSON array ("json"), from the plug-in's
    parameter table: ID, LV2 symbol, name, range, default, kind of values,
    unit, choices. */
juce::String presetList (PluginProcessor& processor);
juce::String parameterList (PluginProcessor& processor, const juce::String& format = "text");
} // namespace render_settings
