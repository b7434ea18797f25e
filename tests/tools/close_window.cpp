// close_window TITLE: asks the top-level window of that title to close, as a
// window manager does when its close button is pressed: a WM_DELETE_WINDOW
// message. Waits up to 20 s for the window to appear; exits 1 if it never does.

#include <cstdio>

#include "find_window.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window: no display\n");
        return 2;
    }
    Window found = findWindow(display, argv[1]);
    if (!found) {
        std::fprintf(stderr, "close_window: no window titled '%s'\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = found;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, found, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
