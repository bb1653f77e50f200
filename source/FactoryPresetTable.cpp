/*
 * Reads the tab-separated preset table into rows, collecting a text for each problem. The first
 * line that is neither blank nor a "#" comment is the header. If the header is incomplete, one
 * problem is reported and every later line is skipped without further notice. Each data row is
 * numbered, then checked for its column count, its name and each value before it is kept. File and
 * resource names come from the row number alone.
 */
#include "FactoryPresetTable.h"
#include "ModelTree.h"
#include "PresetFormat.h"

#include <vorn_gui/vorn_gui.h>

#include <algorithm>

namespace
{
juce::String fileStem (int number)
{
    // Pads to at least two digits: 7 gives "factory_preset_07", while 123 keeps all three.
    return "factory_preset_" + juce::String (number).paddedLeft ('0', 2);
}
} // namespace

juce::String FactoryPresetRow::fileName() const
{
    return fileStem (number) + "." + juce::String (presetFormatName).toLowerCase();
}

juce::String FactoryPresetRow::resourceName() const
{
    return fileStem (number) + "_" + juce::String (presetFormatName).toLowerCase();
}

namespace
{
/** The header names the category, the name and every parameter. */
bool isCompleteHeader (const juce::StringArray& header)
{
    // Since the size must match exactly, a header that repeats a column must leave some parameter
    // ID out, and fails.
    if (header.size() != ModelTree::canonicalIds().size() + 2 || header[0] != "Category" || header[1] != "Name")
        return false;

    for (const auto& id : ModelTree::canonicalIds())
        if (! header.contains (id))
            return false;

    return true;
}

/** A name that can stand as a file name of its own in the build folder. */
bool isUsableName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\:") && ! name.startsWithChar ('.');
}

/** A choice's name or a plain number, as the parameter takes it. */
bool isUsableValue (const juce::String& id, const juce::String& value)
{
    return ModelTree::plainValueFromText (id, value).has_value();
}
} // namespace

std::vector<FactoryPresetRow> parseFactoryPresetTable (const juce::String& text, juce::StringArray& problems)
{
    std::vector<FactoryPresetRow> rows;
    juce::StringArray header;
    int rowNumber = 0;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.trim().isEmpty() || line.trimStart().startsWithChar ('#'))
            continue;

        // Only tabs split cells, and no quote characters are given, so quotes stay part of the
        // cell text.
        auto cells = juce::StringArray::fromTokens (line, "\t", {});
        cells.trim();

        if (header.isEmpty())
        {
            header = cells;

            if (! isCompleteHeader (header))
                problems.add ("the header does not name the category, the name and every parameter ("
                              + ModelTree::canonicalIds().joinIntoString (", ") + "): " + line);

            continue;
        }

        // An incomplete header was already reported once; its rows are dropped without further
        // problems.
        if (! isCompleteHeader (header))
            continue;

        // Counted before any check: a row refused here keeps its number.
        ++rowNumber;

        if (cells.size() != header.size())
        {
            problems.add ("wrong number of columns: " + line);
            continue;
        }

        if (! isUsableName (cells[1]))
        {
            problems.add ("a preset name must not be empty, start with a dot or hold a path separator: " + line);
            continue;
        }

        FactoryPresetRow row;
        row.category = cells[0];
        row.name = cells[1];
        row.number = rowNumber;

        // Checking stops at the first bad value, and only that one is reported.
        for (int i = 2; i < header.size(); ++i)
        {
            if (! isUsableValue (header[i], cells[i]))
            {
                problems.add ("not a value for " + header[i] + ": " + line);
                break;
            }

            row.values.set (header[i], cells[i]);
        }

        // A row is kept only when the loop stored every parameter, that is when no value failed.
        if (row.values.size() == header.size() - 2)
            rows.push_back (std::move (row));
    }

    return rows;
}
