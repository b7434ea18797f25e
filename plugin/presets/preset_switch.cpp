// Switching to another ticked preset, in garage order (cycle) or at random (shuffle).

#include <algorithm>
#include <string_view>

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"
#include "shuffle.h"

void Rotavo::changePreset()
{
    if (!pluginEnabled || mapLoading)
        return;

    // No host call is made while the lock is held, as a host may hold its own lock
    // while it draws this page: the selection is read under the lock, then the game
    // is asked with the lock released.
    auto positionOf = [&](std::string_view name) {
        auto it = std::find(presetNames.begin(), presetNames.end(), name);
        return it == presetNames.end() ? -1 : int(it - presetNames.begin());
    };
    int ticked = 0; // counted up to 2: none, one, or more
    int onlyPosition = -1;
    int count;
    {
        std::lock_guard lock(presetMutex);
        const std::string* first = nullptr;
        for (const auto& [name, flag] : presetEnabled) {
            if (!flag)
                continue;
            if (++ticked == 2)
                break;
            first = &name;
        }
        if (ticked == 1)
            onlyPosition = positionOf(*first);
        count = int(presetNames.size());
    }
    if (ticked == 0)
        return;

    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return;

    if (ticked == 1) {
        LoadoutSetWrapper preset = save.GetPreset(onlyPosition);
        if (preset)
            save.EquipPreset(preset);
        return;
    }

    const int equipped = save.GetIndex(save.GetEquippedLoadout());
    int pick = equipped;

    if (consoleManager->getCvar(rotavo::kChangeModeVar).getBoolValue()) {
        // One lap from the worn preset, asking the game for each preset's current name
        // and the selection whether that name is ticked.
        int candidate = equipped;
        for (int step = 0; step < count; ++step) {
            // After the last number comes 0; so it does after a number the game should
            // not have reported (negative, or past the list, up to INT_MAX).
            candidate = (candidate < 0 || candidate >= count - 1) ? 0 : candidate + 1;
            if (candidate == equipped)
                break;
            LoadoutSetWrapper preset = save.GetPreset(candidate);
            if (!preset)
                continue; // the game no longer has this number
            std::string name = preset.GetName();
            std::lock_guard lock(presetMutex);
            auto it = presetEnabled.find(name);
            if (it != presetEnabled.end() && it->second) {
                pick = candidate;
                break;
            }
        }
    } else {
        std::lock_guard lock(presetMutex);
        // Views of the map's keys, in key order; the map is not changed while the lock is held.
        std::vector<std::string_view> selected;
        selected.reserve(presetEnabled.size());
        for (const auto& [name, flag] : presetEnabled)
            if (flag)
                selected.push_back(name);
        // The page may have unticked names since they were counted: that switch is
        // dropped, and the next one sees the new selection.
        if (selected.size() < 2)
            return;
        pick = rotavo::shufflePick(
            uint32_t(selected.size()), [&](uint32_t j) { return positionOf(selected[j]); }, equipped, rotavo::osSeed);
    }

    // Never ask the game to equip a number it does not have.
    LoadoutSetWrapper preset = save.GetPreset(pick);
    if (!preset)
        return;
    save.EquipPreset(preset);
    consoleManager->getCvar(rotavo::kGameCountVar).setValue(0);
    countArmed = false;
}
