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

// Match tracking; touched only on the game thread.
extern bool serverReady;
extern bool mapLoading;
extern bool countArmed;
extern int32_t timeTicks;

// The flags back at the values a freshly loaded module holds: a module that
// stays loaded keeps them from one plugin object to the next.
void resetModuleFlags();

// From a player's ready-up to the end of the next map load, and during any map
// load, the game's preset list may be half there: the plugin's list is not
// rebuilt then, as a rebuild drops the ticks of every name it lacks.
inline bool presetListHeldBack() { return serverReady || mapLoading; }

template <typename... Args> void logMessage(fmt::format_string<Args...> format, Args&&... args)
{
    consoleHandle->log(fmt::format(format, std::forward<Args>(args)...));
}

} // namespace rotavo
