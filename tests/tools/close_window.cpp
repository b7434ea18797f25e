// close_window TITLE: asks the top-level window of that title to close, as a
// window manager does when its close button is pressed: a WM_DELETE_WINDOW
// message. Waits up to 20 s for the window to appear; exits 1 if it never does.

#include "find_window.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window TITLE\n");
        return 2;
    }
    Display* display = nullptr;
    Window found = 0;
    if (!openWindow("close_window", argv[1], display, found))
        return 1;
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
