// The plugin's settings variables and its ChangePreset command.

#include "Rotavo.h"

#include "module_state.h"
#include "names.h"

namespace rotavo {

// Needs consoleManager set. Two of the callbacks capture this, so the plugin object must outlive
// their registration.
void Rotavo::registerSettings()
{
    auto& cm = *consoleManager;

    CVarWrapper enabled = cm.registerCvar(kEnabledVar, "1", "Enable Rotavo", true, true, 0.0f, true, 1.0f, true);
    enabled.addOnValueChanged([](std::string, CVarWrapper cvar) { pluginEnabled = cvar.getBoolValue(); });

    cm.registerCvar(kGameRangeVar, "3", "Number of games before swapping presets", true, false, 0.0f, false, 0.0f,
                    true);
    cm.registerCvar(kGameCountVar, "0", "Current game count", true, false, 0.0f, false, 0.0f, true);

    CVarWrapper lock = cm.registerCvar(kLockPresetVar, "0", "Lock current preset", true, true, 0.0f, true, 1.0f, true);
    lock.addOnValueChanged([](std::string, CVarWrapper cvar) { presetLocked = cvar.getBoolValue(); });

    // Has no callback: changePreset reads the variable at each switch, so a new value counts from
    // the next one.
    cm.registerCvar(kChangeModeVar, "0", "Change mode", true, true, 0.0f, true, 1.0f, true);

    CVarWrapper store = cm.registerCvar(kPresetStoreVar, "", "Stores preset info across sessions.", true, false, 0.0f,
                                        false, 0.0f, true);
    // A list rebuild's own write of this variable can run this callback too. loadStoredText takes
    // the presets lock, which is not recursive, so the variable must never be set while that lock
    // is held.
    store.addOnValueChanged([this](std::string, CVarWrapper cvar) { presets.loadStoredText(cvar.getStringValue()); });

    cm.registerNotifier(
        kChangePresetCommand, [this](std::vector<std::string>) { matches.changePreset(); }, "", 0);
}

} // namespace rotavo
