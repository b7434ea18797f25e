#include "module_state.h"

namespace rotavo {

// At unload the module releases these backwards: consoleHandle, then pluginInstance.
std::shared_ptr<Corvex::Plugin::CorvexPlugin> pluginInstance;
std::shared_ptr<CVarManagerWrapper> consoleHandle;

std::atomic<bool> pluginEnabled{true};
std::atomic<bool> presetLocked{false};

bool serverReady = false;
bool mapLoading = false;
bool countArmed = true;
int32_t timeTicks = 0;

void resetModuleFlags()
{
    pluginEnabled = true;
    presetLocked = false;
    serverReady = false;
    mapLoading = false;
    countArmed = true;
    timeTicks = 0;
}

} // namespace rotavo
