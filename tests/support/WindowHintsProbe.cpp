/*
 * Reads the normal size hints of the component's native X window over a connection of its own,
 * closes it, and returns the limits only when a peer exists and both the minimum and the maximum
 * flag are set.
 */
#include "WindowHintsProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::optional<SizeHints> sizeHintsOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return std::nullopt;

    XSizeHints hints {};
    long supplied = 0;
    const auto read = peer != nullptr
                      && XGetWMNormalHints (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &hints, &supplied) != 0;
    XCloseDisplay (display);

    if (! read || (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize))
        return std::nullopt;

    return SizeHints { { hints.min_width, hints.min_height }, { hints.max_width, hints.max_height } };
}
