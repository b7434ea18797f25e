#pragma once

// The module-wide values: one of each per loaded module, defined in
// module_state.cpp in the order the module releases them backwards.

#include <atomic>
#include <cstdint>
#include <memory>

#include <fmt/format.h>

#include "corvex/cvar_manager_wrapper.h"
#include "corvex/plugin.h"

namespace rotavo {

// The plugin object's shared owner, handed to the host by getPlugin.
extern std::shared_ptr<Corvex::Plugin::CorvexPlugin> pluginInstance;
// The console that logMessage writes to.
extern std::shared_ptr<CVarManagerWrapper> consoleHandle;

// Mirrors of rv_enabled and LockPreset. Their change callbacks can run on the
// drawing thread when the settings page writes them, hence atomics.
extern std::atomic<bool> pluginEnabled;
extern std::atomic<bool> presetLocked;

// Match tracking, written on the game thread. The settings page reads mapLoading,
// as a switch asked for during a map load does nothing; the others are the game
// thread's alone.
extern bool serverReady;
extern std::atomic<bool> mapLoading;
extern bool countArmed;
extern int32_t timeTicks;

// The flags back at the values a freshly loaded module holds: a module that
// stays loaded keeps them from one plugin object to the next.
void resetModuleFlags();

template <typename... Args> void logMessage(fmt::format_string<Args...> format, Args&&... args)
{
    consoleHandle->log(fmt::format(format, std::forward<Args>(args)...));
}

} // namespace rotavo
