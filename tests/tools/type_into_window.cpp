// type_into_window TITLE X Y LINE...: clicks the window of that title at X Y (in
// the window), then types each line there, ending each with Return, as a user
// at the keyboard does. Printable ASCII only. Waits up to 20 s for the window.

#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "find_window.h"

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Press and release, a few frames apart: the window reads its input once a frame.
void key(Display* display, Window window, KeySym symbol)
{
    XEvent event = {};
    aimAt(event.xkey, display, window);
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    // Shifted when the key's own symbol is another one (a capital, a quote mark).
    if (XkbKeycodeToKeysym(display, KeyCode(event.xkey.keycode), 0, 0) != symbol)
        event.xkey.state = ShiftMask;
    for (int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
        pause(symbol == XK_Return ? 300 : 10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: type_into_window TITLE X Y LINE...\n");
        return 2;
    }
    Display* display = nullptr;
    Window window = 0;
    if (!openWindow("type_into_window", argv[1], display, window))
        return 1;
    pause(1000); // the first frames lay the window out
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XEvent click = {};
    aimAt(click.xbutton, display, window);
    click.xbutton.x = x;
    click.xbutton.y = y;
    click.xbutton.button = Button1;
    for (int type : {ButtonPress, ButtonRelease}) {
        pause(100);
        click.type = type;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &click);
        XFlush(display);
    }
    // A slow frame (a sanitizer's build, a busy machine) takes the click before the keys.
    pause(1000);
    for (int i = 4; i < argc; ++i) {
        for (const char* c = argv[i]; *c; ++c)
            key(display, window, KeySym(static_cast<unsigned char>(*c)));
        key(display, window, XK_Return);
    }
    pause(300); // the last line reaches the game thread
    XCloseDisplay(display);
    return 0;
}
