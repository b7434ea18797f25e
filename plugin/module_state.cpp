#include "module_state.h"

namespace rotavo {

// At unload the module releases these backwards: consoleHandle, then pluginInstance.
std::shared_ptr<Corvex::Plugin::CorvexPlugin> pluginInstance;
std::shared_ptr<CVarManagerWrapper> consoleHandle;

namespace {
// What the flags hold in a freshly loaded module.
constexpr bool kEnabledAtLoad = true;
constexpr bool kLockedAtLoad = false;
constexpr bool kServerReadyAtLoad = false;
constexpr bool kMapLoadingAtLoad = false;
constexpr bool kCountArmedAtLoad = true;
constexpr int32_t kTimeTicksAtLoad = 0;
} // namespace

std::atomic<bool> pluginEnabled{kEnabledAtLoad};
std::atomic<bool> presetLocked{kLockedAtLoad};

bool serverReady = kServerReadyAtLoad;
std::atomic<bool> mapLoading{kMapLoadingAtLoad};
bool countArmed = kCountArmedAtLoad;
int32_t timeTicks = kTimeTicksAtLoad;

void resetModuleFlags()
{
    pluginEnabled = kEnabledAtLoad;
    presetLocked = kLockedAtLoad;
    serverReady = kServerReadyAtLoad;
    mapLoading = kMapLoadingAtLoad;
    countArmed = kCountArmedAtLoad;
    timeTicks = kTimeTicksAtLoad;
}

} // namespace rotavo
