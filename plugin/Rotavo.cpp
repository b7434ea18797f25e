// The module's entry points and descriptor, and the plugin's start and stop.

#include "Rotavo.h"

#include "module_state.h"
#include "names.h"
#include "rotavo_version.h"

// Module-wide values. At unload they are released in reverse order:
// consoleHandle first, then pluginInstance.
static std::shared_ptr<Corvex::Plugin::CorvexPlugin> pluginInstance;
std::shared_ptr<CVarManagerWrapper> consoleHandle;

std::atomic<bool> pluginEnabled{true};
std::atomic<bool> presetLocked{false};

extern "C" {

CORVEX_PLUGIN_API std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin()
{
    // Created from the full class, so the owner destroys it as a Rotavo.
    if (!pluginInstance)
        pluginInstance = std::make_shared<Rotavo>();
    return &pluginInstance;
}

CORVEX_PLUGIN_API void deleteMe() { pluginInstance.reset(); }

#ifndef ROTAVO_SOURCE_PATH
#  define ROTAVO_SOURCE_PATH __FILE__
#endif

CORVEX_PLUGIN_API Corvex::Plugin::PluginDescriptor exports = {
    Corvex::Plugin::kPluginApiVersion,
    ROTAVO_SOURCE_PATH,
    "Rotavo",
    "Rotavo",
    ROTAVO_VERSION_TEXT,
    1,
    &getPlugin,
    &deleteMe,
};

} // extern "C"

void Rotavo::onLoad()
{
    // A module that stays loaded keeps these between plugin objects: a new object
    // starts from the values a freshly loaded module holds.
    pluginEnabled = true;
    presetLocked = false;
    serverReady = false;
    mapLoading = false;
    countArmed = true;
    timeTicks = 0;

    consoleHandle = consoleManager;
    registerSettings();
    loadHooks();
    updatePresetList();
    reloadPresetStore();
}

void Rotavo::onUnload()
{
    CVarWrapper gameCount = consoleManager->getCvar(rotavo::kGameCountVar);
    CVarWrapper presetStore = consoleManager->getCvar(rotavo::kPresetStoreVar);
    gameCount.setValue(0);
    // With no presets read yet there is no selection to store: keep what is kept.
    // The text is encoded under the lock and written after it, as no host call is
    // made while it is held.
    std::string text;
    const bool none = presets.withLock([&](PresetList::View& list) {
        if (list.names().empty())
            return true;
        text = list.storedText();
        return false;
    });
    if (!none)
        presetStore.setValue(text);
    forgetUiContext();
}

std::string Rotavo::GetMenuTitle() { return exports.displayName; }
