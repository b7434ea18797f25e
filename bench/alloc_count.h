#pragma once

#include <cstdint>

// How many times the program has called the global operator new so far.
// The benchmark program replaces operator new to count; the plugin module's
// allocations resolve to the same replacement.
uint64_t allocationCount();
