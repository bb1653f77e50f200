/*
 * Builds one description row per parameter, in host order, from its kind's table row (range, value
 * type, unit, choices) and from the tree's live parameter (name, default).
 */
#include "ParameterDescriptions.h"

std::vector<ParameterDescription> describeParameters (PluginProcessor& processor)
{
    std::vector<ParameterDescription> list;

    for (const auto& p : ModelTree::parameters())
    {
        auto* parameter = processor.tree.parameter (p.id);
        const auto& kind = *p.kind;
        ParameterDescription row;
        row.id = p.id;
        row.lv2Symbol = ModelTree::lv2SafeId (p.id);
        row.name = parameter->getName (256);
        row.minimum = kind.minimum;
        row.maximum = kind.maximum;
        // The tree keeps defaults normalised to 0..1; converting through the parameter's range
        // gives the default in the kind's own units, as the minimum and maximum are.
        row.defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        row.values = kind.values == ModelTree::Values::choice ? "choice" : kind.values == ModelTree::Values::whole ? "whole" : "continuous";
        row.unit = juce::String (juce::CharPointer_UTF8 (kind.unit));

        if (kind.choices != nullptr)
            for (const auto& choice : *kind.choices)
                row.choices.add (choice);

        list.push_back (row);
    }

    return list;
}
