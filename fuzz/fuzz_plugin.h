#pragma once

// The Rotavo plugin linked into the fuzz program, loaded and unloaded the way the
// host's loader does it. The plugin's sources are compiled in rather than opened
// as a module: libFuzzer keeps pointers into the coverage counters of every
// library it has seen, so a module closed between inputs would leave them
// dangling. The module-wide values the plugin's onLoad starts over itself; the
// console handle, which only a module's unload releases, unload() releases here.

#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Rotavo.h"
#include "../tests/support/plugin_state.h"
#include "sdk/host.h"
#include "sdk/kept_values_text.h"

namespace rotavo_fuzz {

using rotavo::Rotavo;

class FuzzPlugin {
public:
    // A stand-in host as new, with nothing kept yet.
    FuzzPlugin();
    ~FuzzPlugin();

    corvex::sdk::Host& host() { return corvex::sdk::Host::get(); }

    // getPlugin, the handles, onLoad, then the kept values, as the loader does.
    void load();
    // onUnload, the kept values stored, deleteMe, the registrations dropped, and
    // the console handle released, as closing the module would.
    void unload();
    bool loaded() const { return owner_ != nullptr; }
    Rotavo& rotavo() { return static_cast<Rotavo&>(*owner_); }

    std::string cvar(const std::string& name);
    // Whether the variable holds `text`, compared in place: a value can be long.
    bool cvarIs(const std::string& name, const std::string& text);
    int cvarInt(const std::string& name);
    void setCvar(const std::string& name, std::string value);

    FuzzPlugin(const FuzzPlugin&) = delete;
    FuzzPlugin& operator=(const FuzzPlugin&) = delete;

private:
    void assignKeptValues();
    void storeKeptValues();

    std::shared_ptr<Corvex::Plugin::CorvexPlugin> owner_;
    std::shared_ptr<corvex::sdk::PluginSession> session_;
    // The kept values of this input, in memory: a file on disk cost most of an
    // input's time, at every restart. The file's text, and the host's save, are
    // the kept target's to check.
    corvex::sdk::KeptValues kept_;
};

// A preset name: mostly from a few that repeat, so names meet again after edits;
// sometimes any bytes.
std::string presetName(FuzzedDataProvider& in);
std::vector<std::string> garage(FuzzedDataProvider& in, int maxPresets);

// One garage edit of the player's: add, remove, move, rename or equip.
void editGarage(corvex::sdk::Host& host, FuzzedDataProvider& in);

// With ROTAVO_FUZZ_TRACE set, prints each step, to read back a failing input.
bool tracing();
void trace(const std::string& step);
// The step's text is built only when it is printed: most runs are not traced.
#define FUZZ_TRACE(step)                                                                                               \
  do {                                                                                                                 \
    if (::rotavo_fuzz::tracing())                                                                                      \
      ::rotavo_fuzz::trace(step);                                                                                      \
  } while (0)

// Stops the fuzz run with a message when a check fails.
[[noreturn]] void fail(const std::string& what);
#define FUZZ_CHECK(cond, what)                                                                                         \
  do {                                                                                                                 \
    if (!(cond))                                                                                                       \
      ::rotavo_fuzz::fail(std::string(#cond) + ": " + (what));                                                         \
  } while (0)

} // namespace rotavo_fuzz
