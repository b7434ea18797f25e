#pragma once

// corvex-sim's desktop window: the plugin's settings page beside a small host
// panel, drawn with GLFW and OpenGL 3 while the game runs on its own thread.

#include <string>

#include "script.h"

namespace corvex::sim {

struct WindowOptions {
    // When set: draw a few frames, write them to this PNG file and close.
    std::string screenshotPath;
};

// Runs until the window is closed (or the screenshot is written). Returns the
// process exit code.
int runWindow(SimContext& sim, const WindowOptions& options);

} // namespace corvex::sim
