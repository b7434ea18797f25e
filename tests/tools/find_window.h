#pragma once

// The top-level window of a title, found as a window manager finds it. Waits up
// to 20 s for it to appear; 0 when it never does.

#include <chrono>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>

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
