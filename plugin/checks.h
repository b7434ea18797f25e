#pragma once

// A rule of the plugin's own that only a bug can break, such as the preset list
// changing without its change count. ROTAVO_INVARIANT(rule) is the rule's truth:
// the caller takes the safe way when it is false. Test builds (ROTAVO_ASSERTIONS)
// stop there instead and say where, so the bug cannot hide behind the safe way; a
// player's build goes on.

#include <cstdio>
#include <cstdlib>

#ifdef ROTAVO_ASSERTIONS
namespace rotavo {
[[noreturn]] inline void brokenRule(const char* rule, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken rule: %s\n", file, line, rule);
    std::abort();
}
} // namespace rotavo
#  define ROTAVO_INVARIANT(rule) ((rule) ? true : (rotavo::brokenRule(#  rule, __FILE__, __LINE__), false))
#else
#  define ROTAVO_INVARIANT(rule) static_cast<bool>(rule)
#endif
