#pragma once

// What the X tools share: the window of a title, found as a window manager finds
// it, and events sent to it as the server would send them.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>

// The top-level window of that title; waits up to 20 s for it to appear, 0 when it never does.
inline Window findWindow(Display* display, const char* title)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (std::strcmp(name, title) == 0)
                        found = children[i];
                    XFree(name);
                }
            }
            XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// The display and the window of that title, for the tool named `tool`; false,
// having said why, when there is no display or no such window.
inline bool openWindow(const char* tool, const char* title, Display*& display, Window& window)
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: no display\n", tool);
        return false;
    }
    window = findWindow(display, title);
    if (!window) {
        std::fprintf(stderr, "%s: no window titled '%s'\n", tool, title);
        XCloseDisplay(display);
        return false;
    }
    return true;
}

// An event of a kind sent to the window as the server would send it.
template <class Event> void aimAt(Event& event, Display* display, Window window)
{
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
}
