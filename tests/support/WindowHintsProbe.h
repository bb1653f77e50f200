#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The size limits a window's hints give the window manager. */
struct SizeHints
{
    juce::Rectangle<int> minimum, maximum;
};

/** What the X server holds as the size hints of `window`'s native window;
    nothing when it holds no minimum and maximum, or without a display.
    Read through a connection of its own, as a window manager reads them. */
std::optional<SizeHints> sizeHintsOf (juce::Component& window);
