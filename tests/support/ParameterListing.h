#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The plug-in's parameters as the renderer lists them for programs
    (`palimpsester-render --list-parameters --format tsv`, written into the
    build folder when the renderer is built): tests that load the built
    bundles from outside read the parameters from there rather than
    repeating the table. */
namespace parameter_listing
{
struct Row
{
    juce::String id, lv2Symbol, name, values;
    float minimum = 0, maximum = 0, defaultValue = 0;
    juce::StringArray choices;

    float normalised (float plain) const { return (plain - minimum) / (maximum - minimum); }
};

inline std::vector<Row> read (const juce::File& file)
{
    std::vector<Row> rows;
    juce::StringArray lines;
    file.readLines (lines);

    for (int i = 1; i < lines.size(); ++i) // the first line names the columns
    {
        const auto cells = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (cells.size() < 9)
            continue;

        rows.push_back ({ cells[0], cells[1], cells[2], cells[6], cells[3].getFloatValue(), cells[4].getFloatValue(),
                          cells[5].getFloatValue(), juce::StringArray::fromTokens (cells[8], ",", "") });
    }

    return rows;
}
} // namespace parameter_listing
