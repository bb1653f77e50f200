#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** A layout rectangle computed in floating point, each of its four numbers
    rounded on its own to the nearest integer, ties to even (so that .5
    positions do not all drift the same way). */
inline juce::Rectangle<int> pixelRect (float x, float y, float width, float height)
{
    const auto round = [] (float v) { return (int) std::nearbyint (v); };
    return { round (x), round (y), round (width), round (height) };
}
