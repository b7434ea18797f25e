// Loads a plugin DLL with the Windows loader and checks the descriptor it
// exports: the version text against the build's version, the fixed fields, and
// that createFn and destroyFn are the exported getPlugin and deleteMe.
// Usage: descriptor_check DLL VERSION

#include <cstdio>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "corvex/plugin.h"

// Exits 2 on wrong usage and 1 when the DLL does not load, has no `exports` or differs in a field.
// Once the descriptor is found, a mismatch only adds to `failures`, so one run reports them all.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: descriptor_check DLL VERSION\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        std::printf("cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    // GetProcAddress gives the address of exported data here, not of a function, so the cast
    // result is the descriptor itself, inside the module's memory.
    const auto* desc = reinterpret_cast<const Corvex::Plugin::PluginDescriptor*>(GetProcAddress(module, "exports"));
    if (!desc) {
        std::printf("%s exports no 'exports'\n", argv[1]);
        return 1;
    }

    int failures = 0;
    // A null field counts as a mismatch and is tested first, since strcmp must not be given a null
    // pointer.
    auto text = [&](const char* field, const char* have, const char* want) {
        if (!have || std::strcmp(have, want) != 0) {
            std::printf("%s is \"%s\", expected \"%s\"\n", field, have ? have : "(null)", want);
            ++failures;
        }
    };
    auto number = [&](const char* field, long long have, long long want) {
        if (have != want) {
            std::printf("%s is %lld, expected %lld\n", field, have, want);
            ++failures;
        }
    };
    // The `!want` test matters when the export is missing: a null field would otherwise equal the
    // null lookup result and pass.
    auto address = [&](const char* field, const void* have, const char* exported) {
        const void* want = reinterpret_cast<const void*>(GetProcAddress(module, exported));
        if (!want || have != want) {
            std::printf("%s is not the address of the exported %s\n", field, exported);
            ++failures;
        }
    };

    number("apiVersion", desc->apiVersion, Corvex::Plugin::kPluginApiVersion);
    text("className", desc->className, "Rotavo");
    text("displayName", desc->displayName, "Rotavo");
    text("versionText", desc->versionText, argv[2]);
    number("typeFlags", desc->typeFlags, 1);
    address("createFn", reinterpret_cast<const void*>(desc->createFn), "getPlugin");
    address("destroyFn", reinterpret_cast<const void*>(desc->destroyFn), "deleteMe");

    // `desc` points into the module, so its last read has to come before FreeLibrary.
    if (failures == 0)
        std::printf("descriptor of %s: Rotavo %s\n", argv[1], desc->versionText);
    FreeLibrary(module);
    return failures == 0 ? 0 : 1;
}
