#pragma once

// Values shared by the plugin's callbacks, one of each per loaded module.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "corvex/cvar_manager_wrapper.h"

// Mirrors of rv_enabled and LockPreset. Their change callbacks can run on the
// drawing thread when the settings page writes them, hence atomics.
extern std::atomic<bool> pluginEnabled;
extern std::atomic<bool> presetLocked;

// Match tracking; touched only on the game thread.
extern bool serverReady;
extern bool mapLoading;
extern bool countArmed;
extern int32_t timeTicks;

// The console that logMessage writes to.
extern std::shared_ptr<CVarManagerWrapper> consoleHandle;

template <typename... Args> void logMessage(fmt::format_string<Args...> format, Args&&... args)
{
    consoleHandle->log(fmt::format(format, std::forward<Args>(args)...));
}
