#pragma once

// Dear ImGui's configuration in builds with tests (IMGUI_USER_CONFIG, set by
// cmake/Dependencies.cmake): its own checks stay on whatever the build type, and
// one that fails ends the program with Dear ImGui's message, which names the misuse.

#include <cstdio>
#include <cstdlib>

#define IM_ASSERT(_EXPR)                                                                                               \
  ((_EXPR) ? (void)0                                                                                                   \
           : (std::fprintf(stderr, "Dear ImGui assertion failed: %s\n  at %s:%d\n", #_EXPR, __FILE__, __LINE__),       \
              std::fflush(stderr), std::abort()))
