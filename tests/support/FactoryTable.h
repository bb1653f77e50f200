#pragma once

#include "ParameterListing.h"

/** The factory presets' table (resources/factory_presets.tsv): each
    preset's name and its plain values in the order of a parameter listing
    (a choice by its index). */
namespace factory_table
{
struct Row
{
    juce::String name;
    std::vector<float> values;
};

inline std::vector<Row> read (const juce::File& table, const std::vector<parameter_listing::Row>& parameters)
{
    std::vector<Row> rows;
    juce::StringArray lines, header;
    table.readLines (lines);

    for (const auto& line : lines)
    {
        const auto cells = juce::StringArray::fromTokens (line, "\t", "");
        if (line.startsWith ("#") || cells.isEmpty())
            continue;

        // The header names each column's parameter ID after the category
        // and the name.
        if (cells[0] == "Category")
        {
            header = cells;
            continue;
        }

        if (cells.size() != header.size())
            continue;

        Row row { cells[1], {} };
        for (const auto& parameter : parameters)
        {
            const auto& cell = cells[header.indexOf (parameter.id)];
            row.values.push_back (parameter.values == "choice" ? (float) parameter.choices.indexOf (cell) : cell.getFloatValue());
        }
        rows.push_back (row);
    }

    return rows;
}
} // namespace factory_table
