// Switching to another ticked preset, in garage order (cycle) or at random (shuffle).

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"
#include "shuffle.h"
#include "switch_plan.h"

namespace {

// The number the switch puts on, from the plan of these ticked presets; -1 for none.
int pickAmong(const TickedPresets& ticked, int worn, bool cycle)
{
    const rotavo::SwitchPlan plan = rotavo::planSwitch(ticked.inGarageOrder, worn, cycle, true);
    switch (plan.kind) {
    case rotavo::SwitchPlan::Kind::putOn: return plan.preset;
    case rotavo::SwitchPlan::Kind::random:
        return rotavo::shufflePick(
            uint32_t(ticked.firstsByName.size()), [&](uint32_t j) { return ticked.firstsByName[j]; }, worn,
            rotavo::osSeed);
    case rotavo::SwitchPlan::Kind::nothing: break;
    }
    return -1;
}

} // namespace

void Rotavo::changePreset()
{
    if (!pluginEnabled || mapLoading)
        return;
    // Entries exist only for names of the list: with none of them ticked, no preset of
    // the game can be.
    if (presets.withLock([](PresetList::View& list) { return list.ticked().firstsByName.empty(); }))
        return;

    // No host call is made while the lock is held, as a host may hold its own lock while
    // it draws this page: the choice is made under the lock, the game asked without it.
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return;
    const bool cycle = consoleManager->getCvar(rotavo::kChangeModeVar).getBoolValue();
    const int count = save.GetPresets().Count();
    const int worn = save.GetIndex(save.GetEquippedLoadout());

    // The garage can change with no event (a preset removed or moved), so the list may
    // be behind it. The choice is made on the list, and the game's name for the pick
    // must be the list's, ticked: else the garage is read again and the choice made on
    // what it holds now.
    int pick = -1;
    bool many = false; // two or more names ticked: the count starts again
    bool sameSize = true;
    presets.withLock([&](PresetList::View& list) {
        sameSize = list.names().size() == size_t(count > 0 ? count : 0);
        if (!sameSize)
            return;
        const TickedPresets& ticked = list.ticked();
        many = ticked.firstsByName.size() >= 2;
        pick = pickAmong(ticked, worn, cycle);
    });
    LoadoutSetWrapper preset;
    bool confirmed = false;
    if (sameSize && pick >= 0 && (preset = save.GetPreset(pick))) {
        std::string name = preset.GetName();
        confirmed = presets.withLock(
            [&](PresetList::View& list) { return list.hasAt(pick, name) && list.selection().ticked(name); });
    }
    if (!confirmed) {
        if (!chooseOnGarageRead(save, pick, many, cycle))
            return;
        preset = save.GetPreset(pick);
        if (!preset)
            return;
    }

    save.EquipPreset(preset);
    presets.withLock([&](PresetList::View& list) { list.garage().worn = pick; });
    if (many) {
        consoleManager->getCvar(rotavo::kGameCountVar).setValue(0);
        countArmed = false;
    }
}

bool Rotavo::chooseOnGarageRead(LoadoutSaveWrapper& save, int& pick, bool& many, bool cycle)
{
    GarageRead read = readGarage(save);
    if (!read.loaded)
        return false;
    // The choice is made on the names the game has now, each ticked only where the
    // selection has it ticked now: a name the list has not read yet is not, though a
    // rebuild would bring it in ticked.
    const std::vector<uint32_t> byName = nameOrder(read.names);
    TickedPresets ticked;
    std::vector<uint8_t> mark;
    presets.withLock([&](PresetList::View& list) { findTicked(read.names, byName, list.selection(), ticked, mark); });
    many = ticked.firstsByName.size() >= 2;
    pick = pickAmong(ticked, read.worn, cycle);
    // Then the list follows the garage, as the garage's events have it do, unless a
    // ready-up or a map load holds the rebuild back.
    if (!serverReady && !mapLoading)
        takeGarage(read);
    else
        presets.withLock([](PresetList::View& list) { list.garage().listIsTheGames = false; });
    return pick >= 0;
}
