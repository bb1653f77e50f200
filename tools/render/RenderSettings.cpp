/*
 * Turns the render options into settings on one plug-in instance and builds the text for the
 * preset and parameter listings. `apply` works in a fixed order: a named preset (factory first,
 * then user), a preset file, a saved state, then each `--set` override. It stops at the first step
 * that fails and leaves the reason in `error`. Overrides match a key against the canonical
 * parameter IDs or display names, read the value as a choice label or a finite number, and check
 * it against the parameter's plain range before setting it. The listings come from the preset
 * manager's factory and user listings and from the parameter descriptions, as a text table,
 * tab-separated values or JSON.
 */
#include "RenderSettings.h"
#include <ParameterDescriptions.h>

namespace render_settings
{
namespace
{
using juce::vorn_gui::PresetManager;

/** A user preset whose title or file name matches, below the presets folder. */
juce::File userPresetNamed (PluginProcessor& processor, const juce::String& name)
{
    // The library is rescanned before the search. The first preset whose title, or whose file name
    // without extension, matches ignoring case is returned.
    auto& library = processor.presetManager;
    library.rescan();

    for (const auto& preset : library.userListing())
        if (preset.title.equalsIgnoreCase (name) || preset.file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return preset.file;

    // An empty File means no match; `applyPreset` tests for this by comparing with `juce::File()`.
    return {};
}

bool loadPresetBytes (PluginProcessor& processor, juce::MemoryBlock bytes, const juce::String& what, juce::String& error)
{
    // On failure the message names the source through `what`, so it points at the preset or file
    // that was tried.
    if (processor.loadPresetState (bytes))
        return true;

    error = what + " is damaged or not a Palimpsester preset";
    return false;
}

bool applyPreset (PluginProcessor& processor, const juce::String& name, juce::String& error)
{
    const auto& library = processor.presetManager;

    // Factory presets are searched first, so a user preset that shares a factory preset's name is
    // never reached by that name.
    if (const auto factory = library.sourceOf (library.factoryPresetIdNamed (name)))
        return loadPresetBytes (processor, factory->data, "factory preset \"" + name + "\"", error);

    const auto file = userPresetNamed (processor, name);

    if (file == juce::File())
    {
        error = "no factory or user preset named \"" + name + "\" (see --list-presets)";
        return false;
    }

    juce::MemoryBlock bytes;

    // The read is bounded by the manager's largest preset size, so an oversized file fails here
    // instead of being loaded.
    if (const auto read = juce::vorn_gui::readWholeFile (file, bytes, PresetManager::maxPresetFileBytes); read.failed())
    {
        error = file.getFullPathName() + ": " + read.getErrorMessage();
        return false;
    }

    return loadPresetBytes (processor, bytes, file.getFullPathName(), error);
}

bool readFile (const juce::File& file, juce::MemoryBlock& bytes, juce::String& error)
{
    // Far above any preset or state document; keeps a wrong argument (a
    // recording, a disk image, a device that never ends) from being read
    // whole: the read itself stops past the bound.
    constexpr auto largest = juce::vorn_gui::PresetManager::maxPresetFileBytes;

    // `error` is set only on failure, and the result is whether it is still empty. Callers must
    // therefore pass it in empty, as `apply` does because it returns as soon as any earlier step
    // fails.
    if (! file.existsAsFile())
        error = "no such file: " + file.getFullPathName();
    else if (const auto read = juce::vorn_gui::readWholeFile (file, bytes, largest); read.failed())
        error = file.getFullPathName() + ": " + read.getErrorMessage() + " (no preset or state is that large)";

    return error.isEmpty();
}

juce::RangedAudioParameter* parameterNamed (PluginProcessor& processor, const juce::String& key)
{
    // The canonical IDs are walked in order, and IDs with no parameter in the tree are skipped. A
    // key matches either the ID or the parameter's name (up to 64 characters), ignoring case, and
    // the first match wins.
    for (const auto& id : ModelTree::canonicalIds())
    {
        auto* parameter = processor.tree.parameter (id);

        if (parameter != nullptr && (id.equalsIgnoreCase (key) || parameter->getName (64).equalsIgnoreCase (key)))
            return parameter;
    }

    return nullptr;
}

/** The plain value a text gives a parameter; NaN when it gives none. */
float plainValueOf (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // For a choice parameter, text equal to a choice label (ignoring case) gives that label's
    // index; the second choice gives 1. Any other text falls through to number parsing, so an
    // index written as a number also works.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choice->choices.indexOf (text, true);
        if (index >= 0)
            return (float) index;
    }

    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    const auto value = std::strtod (trimmed.c_str(), &end);

    // The whole trimmed text must parse as a finite number. "2.5" gives 2.5, while "2.5dB", an
    // empty text or "inf" give NaN.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::numeric_limits<float>::quiet_NaN();

    return (float) value;
}

juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();

    // Choices are listed with their index range; three choices A, B and C give "A or B or C (0 to
    // 2)".
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (" or ") + " (0 to " + juce::String (choice->choices.size() - 1) + ")";

    return juce::String (range.start, 0) + " to " + juce::String (range.end, 0);
}
} // namespace

bool applyOverride (PluginProcessor& processor, const juce::String& assignment, juce::String& error)
{
    // Key and value are split at the first '=', so a value may itself contain '='. The lookup only
    // happens when an '=' is present.
    const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = assignment.containsChar ('=') ? parameterNamed (processor, key) : nullptr;

    if (! assignment.containsChar ('='))
    {
        error = "--set \"" + assignment + "\": write it as ID=VALUE";
        return false;
    }

    if (parameter == nullptr)
    {
        error = "--set: no parameter \"" + key + "\" (see --list-parameters)";
        return false;
    }

    const auto value = plainValueOf (*parameter, text);
    const auto& range = parameter->getNormalisableRange();

    const auto wholeNumbersOnly =
        dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr || dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;

    // The test is written so that NaN fails both comparisons and is rejected as out of range. Int
    // and choice parameters also reject fractions, such as 2.5.
    if (! (value >= range.start && value <= range.end) || (wholeNumbersOnly && value != std::floor (value)))
    {
        error =
            "--set: " + key + " takes " + rangeText (*parameter) + (wholeNumbersOnly ? ", whole numbers" : "") + ", not \"" + text + "\"";
        return false;
    }

    // The plain value is mapped into the parameter's normalised 0 to 1 range before it is set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

bool apply (PluginProcessor& processor, const RenderOptions& options, juce::String& error)
{
    // One buffer serves the preset file and then the state file.
    juce::MemoryBlock bytes;

    // Each later step overwrites what an earlier one set: a state file replaces a preset's values,
    // and the overrides are applied last.
    if (options.presetName.isNotEmpty() && ! applyPreset (processor, options.presetName, error))
        return false;

    if (options.presetFile != juce::File()
        && ! (readFile (options.presetFile, bytes, error)
              && loadPresetBytes (processor, bytes, options.presetFile.getFullPathName(), error)))
        return false;

    if (options.stateFile != juce::File())
    {
        if (! readFile (options.stateFile, bytes, error))
            return false;

        // State bytes go through `setFromStateData`, not `loadPresetState`, so a preset file given
        // as a state is reported as damaged.
        if (! processor.setFromStateData (bytes.getData(), (int) bytes.getSize()))
        {
            error = options.stateFile.getFullPathName() + " is damaged or not a Palimpsester state";
            return false;
        }
    }

    for (const auto& assignment : options.overrides)
        if (! applyOverride (processor, assignment, error))
            return false;

    return true;
}

juce::String presetList (PluginProcessor& processor)
{
    juce::String text ("Factory presets (by category):\n");
    auto& library = processor.presetManager;

    // Categories are named by their whole path ("Guitar//Dirty").
    for (const auto& preset : library.factoryListing())
        text << "  " << preset.category.replace ("//", "/") << "/" << preset.name << "\n";

    const auto folder = library.getPresetsFolder();
    text << "User presets (" << folder.getFullPathName() << "):\n";
    // User presets are rescanned before they are listed. Each is shown by title, with its file
    // path relative to the presets folder.
    library.rescan();
    const auto users = library.userListing();

    for (const auto& preset : users)
        text << "  " << preset.title << "  (" << preset.file.getRelativePathFrom (folder) << ")\n";

    if (users.empty())
        text << "  (none)\n";

    return text;
}

namespace
{
juce::String number (double value)
{
    // Whole values get no fixed decimals and others get two, so 0.3333 prints as 0.33.
    return juce::String (value, value == std::floor (value) ? 0 : 2);
}

juce::String tsvList (PluginProcessor& processor)
{
    // The header's columns follow the order of each row below it; within a row, choices are joined
    // with commas.
    juce::String text ("id\tlv2_symbol\tname\tminimum\tmaximum\tdefault\tvalues\tunit\tchoices\n");

    for (const auto& row : describeParameters (processor))
        text << row.id << "\t" << row.lv2Symbol << "\t" << row.name << "\t" << number (row.minimum) << "\t" << number (row.maximum) << "\t"
             << number (row.defaultValue) << "\t" << row.values << "\t" << row.unit << "\t" << row.choices.joinIntoString (",") << "\n";

    return text;
}

juce::String jsonList (PluginProcessor& processor)
{
    juce::Array<juce::var> rows;

    for (const auto& row : describeParameters (processor))
    {
        // `juce::var` takes the reference-counted object, so the rows own every object they hold.
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", row.id);
        object->setProperty ("lv2_symbol", row.lv2Symbol);
        object->setProperty ("name", row.name);
        object->setProperty ("minimum", row.minimum);
        object->setProperty ("maximum", row.maximum);
        object->setProperty ("default", row.defaultValue);
        object->setProperty ("values", row.values);
        object->setProperty ("unit", row.unit);
        juce::Array<juce::var> choices;
        for (const auto& choice : row.choices)
            choices.add (choice);
        object->setProperty ("choices", choices);
        rows.add (juce::var (object));
    }

    return juce::JSON::toString (juce::var (rows)) + "\n";
}
} // namespace

juce::String parameterList (PluginProcessor& processor, const juce::String& format)
{
    // Any format other than "tsv" or "json" gives the table for people.
    if (format == "tsv")
        return tsvList (processor);

    if (format == "json")
        return jsonList (processor);

    juce::String text ("ID            range                         default\n");

    for (const auto& id : ModelTree::canonicalIds())
    {
        auto* parameter = processor.tree.parameter (id);
        // The default is shown as its label for a choice parameter and as a plain value with two
        // decimals otherwise.
        const auto defaultPlain = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto defaultText = parameter->getText (parameter->getDefaultValue(), 32);
        // Columns are padded to 14 and 30 characters, so a longer ID or range pushes the later
        // columns to the right.
        text << id.paddedRight (' ', 14) << rangeText (*parameter).paddedRight (' ', 30)
             << (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr ? defaultText : juce::String (defaultPlain, 2)) << "\n";
    }

    return text;
}
} // namespace render_settings
