// close_window TITLE: asks the top-level window of that title to close, as a
// window manager does when its close button is pressed: a WM_DELETE_WINDOW
// message. Waits up to 20 s for the window to appear; exits 1 if it never does.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>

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
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    if (std::strcmp(name, argv[1]) == 0)
                        found = children[i];
                    XFree(name);
                }
            }
            XFree(children);
        }
        if (found) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "close_window: no window titled '%s'\n", argv[1]);
    XCloseDisplay(display);
    return 1;
}
