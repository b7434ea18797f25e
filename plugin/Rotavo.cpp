// The module's entry points and descriptor, and the plugin's start and stop.

#include "Rotavo.h"

#include "module_state.h"
#include "names.h"
#include "rotavo_version.h"

extern "C" {

CORVEX_PLUGIN_API std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin()
{
    // Created from the full class, so the owner destroys it as a Rotavo.
    if (!rotavo::pluginInstance)
        rotavo::pluginInstance = std::make_shared<rotavo::Rotavo>();
    return &rotavo::pluginInstance;
}

CORVEX_PLUGIN_API void deleteMe() { rotavo::pluginInstance.reset(); }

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

namespace rotavo {

void Rotavo::onLoad()
{
    resetModuleFlags();
    if (std::shared_ptr<Rotavo> self = weak_from_this().lock())
        page.setSelf(std::shared_ptr<SettingsPage>(self, &page));
    consoleHandle = consoleManager;
    registerSettings();
    matches.loadHooks();
    presets.updatePresetList();
    presets.reloadStoredText();
}

void Rotavo::onUnload()
{
    matches.unload();
    // The selection is stored by name, in the garage's order as it is now.
    if (std::optional<std::string> text = presets.storedTextAtUnload(readGarage(*gameGateway)))
        consoleManager->getCvar(kPresetStoreVar).setValue(*text);
    page.forgetUiContext();
}

std::string Rotavo::GetMenuTitle() { return exports.displayName; }

} // namespace rotavo
