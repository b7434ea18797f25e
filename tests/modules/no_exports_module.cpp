// A shared library with no plugin descriptor.

extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 7; }
