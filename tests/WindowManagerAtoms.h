#pragma once

#include <X11/Xlib.h>

// A bare X server without a window manager (xvfb-run) lacks atoms that the framework's windows take for
// granted: asking for a property named by a missing atom is a fatal X error. This defines them; call it
// before the framework opens its display. The connection stays open so that the server does not reset and
// forget them. Returns false when there is no display.
inline bool defineWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);

    XSync (display, False);
    return true;
}
