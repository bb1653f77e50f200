/*
 * Once per process, enables Xlib threading and installs a handler that ignores X protocol errors.
 */
#include "QuietX11.h"

#include <X11/Xlib.h>

namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void quietX11Errors()
{
    static const bool done = [] {
        XInitThreads();
        XSetErrorHandler (ignoreError);
        return true;
    }();

    (void) done;
}
