// Switching to another ticked preset, in garage order (cycle) or at random (shuffle).

#include <vector>

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"
#include "next_preset.h"
#include "shuffle.h"

void Rotavo::changePreset()
{
    if (!pluginEnabled || mapLoading)
        return;

    // No host call is made while the lock is held, as a host may hold its own lock
    // while it draws this page: the selection is read under the lock, then the game
    // is asked with the lock released.
    int ticked = 0; // counted up to 2: none, one, or more
    int onlyPosition = -1;
    int count;
    {
        std::lock_guard lock(presetMutex);
        rotavo::forEachTickedName(presetNames, presetNameOrder, presetEnabled,
                                  [&](const std::string&, int position, size_t) {
                                      onlyPosition = position;
                                      return ++ticked < 2;
                                  });
        count = int(presetNames.size());
    }
    if (ticked == 0)
        return;

    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return;

    if (ticked == 1) {
        LoadoutSetWrapper preset = save.GetPreset(onlyPosition);
        if (preset) {
            save.EquipPreset(preset);
            storeWornPreset(save);
        }
        return;
    }

    const int equipped = save.GetIndex(save.GetEquippedLoadout());
    int pick = equipped;

    if (consoleManager->getCvar(rotavo::kChangeModeVar).getBoolValue()) {
        // One lap from the worn preset, asking the game for each preset's current name
        // and the selection whether that name is ticked.
        pick = rotavo::nextInCycle(count, equipped, [&](int candidate) {
            LoadoutSetWrapper preset = save.GetPreset(candidate);
            if (!preset)
                return false; // the game no longer has this number
            std::string name = preset.GetName();
            std::lock_guard lock(presetMutex);
            return presetEnabled.ticked(name);
        });
    } else {
        // The ticked names' numbers, in the selection's key order.
        std::vector<int> positions;
        {
            std::lock_guard lock(presetMutex);
            rotavo::forEachTickedName(presetNames, presetNameOrder, presetEnabled,
                                      [&](const std::string&, int position, size_t) {
                                          positions.push_back(position);
                                          return true;
                                      });
        }
        // The page may have unticked names since they were counted: that switch is
        // dropped, and the next one sees the new selection.
        if (positions.size() < 2)
            return;
        pick = rotavo::shufflePick(
            uint32_t(positions.size()), [&](uint32_t j) { return positions[j]; }, equipped, rotavo::osSeed);
    }

    // Never ask the game to equip a number it does not have.
    LoadoutSetWrapper preset = save.GetPreset(pick);
    if (!preset)
        return;
    save.EquipPreset(preset);
    storeWornPreset(save);
    consoleManager->getCvar(rotavo::kGameCountVar).setValue(0);
    countArmed = false;
}

void Rotavo::storeWornPreset()
{
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    storeWornPreset(save);
}

void Rotavo::storeWornPreset(LoadoutSaveWrapper& save)
{
    const bool known = bool(save);
    const int worn = known ? save.GetIndex(save.GetEquippedLoadout()) : -1;
    std::lock_guard lock(presetMutex);
    wornKnown = known;
    wornPreset = worn;
}
