#include "preset_switch.h"

#include "../module_state.h"
#include "../names.h"

namespace rotavo {

void PresetSwitch::changePreset()
{
    if (!pluginEnabled || mapLoading)
        return;
    LoadoutSaveWrapper save = plugin_.gameGateway->GetUserLoadoutSave();
    const GarageRead read = readGarage(save);
    if (!read.loaded)
        return;
    const bool cycle = plugin_.consoleManager->getCvar(kChangeModeVar).getBoolValue();
    bool restartsCount = false;
    const std::optional<int> pick =
        presets_.withLock([&](Presets::View& list) { return list.pick(read, cycle, restartsCount); });
    if (pick)
        if (LoadoutSetWrapper preset = save.GetPreset(*pick)) {
            save.EquipPreset(preset);
            equipped_();
        }
    if (restartsCount) {
        plugin_.consoleManager->getCvar(kGameCountVar).setValue(0);
        countArmed = false;
    }
}

} // namespace rotavo
