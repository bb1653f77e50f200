#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells the window manager that `window`, a top-level window on the
    desktop, has one size: its present one (the size hints' minimum and
    maximum). JUCE 7 on X11 writes hints without them each time it sets a
    window's bounds, so a window manager or a user could resize the window
    to any size; this is called again after every move or resize. Does
    nothing where there is no X11 display. */
void holdWindowSize (juce::Component& window);
