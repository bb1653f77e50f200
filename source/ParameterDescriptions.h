#pragma once

#include "PluginProcessor.h"

/** One parameter as descriptions for hosts and programs give it: the
    renderer's listings and the LV2 bundle's description are made from
    these, which are made from the parameter table. */
struct ParameterDescription
{
    juce::String id, lv2Symbol, name, values, unit;
    double minimum, maximum, defaultValue;
    juce::StringArray choices;
};

/** Every parameter, in host order, as `processor`'s tree holds it. */
std::vector<ParameterDescription> describeParameters (PluginProcessor& processor);
