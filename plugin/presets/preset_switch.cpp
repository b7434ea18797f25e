/*
 * Carries out one preset switch on a single garage read: the pick is decided under the presets
 * lock, the host calls that equip it follow once the lock is released, and the read is published
 * last.
 */
#include "preset_switch.h"

#include "../module_state.h"
#include "../names.h"

namespace rotavo {

bool PresetSwitch::changePreset()
{
    if (switchRefused(pluginEnabled, mapLoading))
        return false;
    LoadoutSaveWrapper save = plugin_.gameGateway->GetUserLoadoutSave();
    GarageRead read = readGarage(save);
    if (!read.loaded) {
        presets_.publish(read);
        return false;
    }
    const bool cycle = plugin_.consoleManager->getCvar(kChangeModeVar).getBoolValue();
    const Presets::Pick pick = presets_.withLock([&](Presets::View& list) { return list.pick(read, cycle); });
    if (pick.preset)
        if (LoadoutSetWrapper preset = save.GetPreset(*pick.preset)) {
            save.EquipPreset(preset);
            read.equipped = save.GetIndex(save.GetEquippedLoadout());
        }
    presets_.publish(read);
    // Can be true with nothing equipped, as when two selected names are both gone.
    return pick.plan.restartsCount;
}

} // namespace rotavo
