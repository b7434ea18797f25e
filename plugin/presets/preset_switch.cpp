// Switching to another ticked preset, in garage order (cycle) or at random (shuffle).

#include <algorithm>
#include <string_view>

#include "../Rotavo.h"
#include "../module_state.h"
#include "shuffle.h"

void Rotavo::changePreset()
{
    if (!pluginEnabled || mapLoading)
        return;

    std::lock_guard lock(presetMutex);
    // Views of the map's keys, in key order, so sorted; the map is not changed while
    // they are in use.
    std::vector<std::string_view> selected;
    selected.reserve(presetEnabled.size());
    for (const auto& [name, flag] : presetEnabled)
        if (flag)
            selected.push_back(name);
    if (selected.empty())
        return;

    auto positionOf = [&](std::string_view name) {
        auto it = std::find(presetNames.begin(), presetNames.end(), name);
        return it == presetNames.end() ? -1 : int(it - presetNames.begin());
    };

    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return;

    if (selected.size() == 1) {
        LoadoutSetWrapper preset = save.GetPreset(positionOf(selected.front()));
        if (preset)
            save.EquipPreset(preset);
        return;
    }

    const int count = int(presetNames.size());
    const int equipped = save.GetIndex(save.GetEquippedLoadout());
    int pick = equipped;

    if (consoleManager->getCvar("ChangeMode").getBoolValue()) {
        // One lap from the worn preset, asking the game for each preset's current name.
        int candidate = equipped;
        for (int step = 0; step < count; ++step) {
            candidate = (candidate + 1 < 0 || candidate + 1 >= count) ? 0 : candidate + 1;
            if (candidate == equipped)
                break;
            LoadoutSetWrapper preset = save.GetPreset(candidate);
            if (!preset)
                continue; // the game no longer has this number
            if (std::binary_search(selected.begin(), selected.end(), preset.GetName())) {
                pick = candidate;
                break;
            }
        }
    } else {
        pick = rotavo::shufflePick(
            uint32_t(selected.size()), [&](uint32_t j) { return positionOf(selected[j]); }, equipped, rotavo::osSeed);
    }

    // Never ask the game to equip a number it does not have.
    LoadoutSetWrapper preset = save.GetPreset(pick);
    if (!preset)
        return;
    save.EquipPreset(preset);
    consoleManager->getCvar("game_count").setValue(0);
    countArmed = false;
}
