#pragma once

#include <juce_core/juce_core.h>

/** The factory presets' source table: one row per preset with its category
    ("Top//Sub", or a top category alone), its name and a value for every
    parameter. Tab-separated, with a header row naming the parameter IDs; lines
    starting with "#" are comments. */
struct FactoryPresetRow
{
    juce::String category;
    juce::String name;
    juce::StringPairArray values; // parameter ID -> plain value

    /** The row's place among the table's preset rows, from 1; the build
        counts the rows the same way (cmake/PalimpsesterResources.cmake). */
    int number = 0;

    /** The generated file's name, made from the row's number alone, so that
        any preset name ("Don't stop - live" too) has its file and resource:
        "factory_preset_07.pl11". */
    juce::String fileName() const;

    /** The embedded resource's name, as the resource compiler makes it from
        the file's name: "factory_preset_07_pl11". */
    juce::String resourceName() const;
};

/** Parses the table; rows that do not carry all columns are skipped and
    named in `problems`. */
std::vector<FactoryPresetRow> parseFactoryPresetTable (const juce::String& text, juce::StringArray& problems);
