#include "WindowSizeHints.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>

namespace
{
/** A connection of our own, opened once: the hints are a property of the
    window, which any client may set. */
Display* display()
{
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}
} // namespace

void holdWindowSize (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr || display() == nullptr)
        return;

    const auto size = (peer->getBounds().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();
    XSizeHints* hints = XAllocSizeHints();

    if (hints == nullptr)
        return;

    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = juce::jmax (1, size.getWidth());
    hints->min_height = hints->max_height = juce::jmax (1, size.getHeight());
    XSetWMNormalHints (display(), (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), hints);
    XFree (hints);
    XFlush (display());
}
#else
void holdWindowSize (juce::Component&) {}
#endif
