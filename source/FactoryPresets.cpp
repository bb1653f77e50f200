/*
 * Builds the manager's factory-preset tree from the embedded table and the embedded preset
 * resources. Rows are grouped by consecutive equal categories, so a category's rows must be
 * adjacent. One seen again later becomes a second category. "Top//Sub" leaves are gathered under a
 * top category, top-level leaves join the top list directly, and everything hangs under "Root" at
 * the end.
 */
#include "FactoryPresets.h"
#include "EmbeddedResources.h"
#include "FactoryPresetTable.h"

void registerFactoryPresets (juce::vorn_gui::PresetManager& manager)
{
    using Manager = juce::vorn_gui::PresetManager;

    int tableSize = 0;
    const auto* table = BinaryData::getNamedResource ("factory_presets_tsv", tableSize);
    const auto text = juce::vorn_gui::utf8Text (table, tableSize);
    juce::StringArray problems;

    if (table == nullptr || ! text.has_value())
    {
        jassertfalse; // the embedded table is not UTF-8 text
        return;
    }

    const auto rows = parseFactoryPresetTable (*text, problems);
    jassert (problems.isEmpty());

    juce::Array<Manager::FactoryPresetCategory*> topCategories, subCategories;
    juce::Array<Manager::FactoryPreset*> presets;
    juce::String leaf, top;

    auto closeLeaf = [&] {
        // A leaf with "//" waits in `subCategories` for its top category; a plain one goes
        // straight to the top list.
        if (leaf.isNotEmpty())
        {
            auto* category = manager._addFactoryCategory (leaf, presets);
            (leaf.contains ("//") ? subCategories : topCategories).add (category);
            presets.clear();
        }
    };

    auto closeTop = [&] {
        // A top category is made only for sub categories; a top-level leaf was already added by
        // `closeLeaf`.
        if (top.isNotEmpty() && ! subCategories.isEmpty())
            topCategories.add (manager._addFactoryCategory (top, subCategories, false));

        subCategories.clear();
    };

    for (const auto& row : rows)
    {
        if (row.category != leaf)
        {
            closeLeaf();
            const auto rowTop = row.category.upToFirstOccurrenceOf ("//", false, false);

            if (rowTop != top)
            {
                closeTop();
                top = rowTop;
            }

            leaf = row.category;
        }

        int size = 0;
        // A row without its embedded resource is skipped silently, and its category may be
        // registered with fewer presets.
        if (const auto* data = BinaryData::getNamedResource (row.resourceName().toRawUTF8(), size))
            presets.add (manager._addFactoryPreset (row.name, data, (size_t) size));
    }

    // The last group has no following row to close it, so it is closed here.
    closeLeaf();
    closeTop();
    manager._addFactoryCategory ("Root", topCategories, true);
}
