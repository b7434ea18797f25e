// A shared library with no plugin descriptor.

#if defined(_WIN32)
#  define NO_EXPORTS_MODULE_API __declspec(dllexport)
#else
#  define NO_EXPORTS_MODULE_API __attribute__((visibility("default")))
#endif

extern "C" NO_EXPORTS_MODULE_API int notAPlugin() { return 7; }
