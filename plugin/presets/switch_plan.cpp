/*
 * Decides a switch without performing it, from the selection count, the read's selected presets
 * and the equipped number. Zero or one selected name is settled first; beyond that the cycle
 * searches by number, while the shuffle leaves the draw to the caller.
 */
#include "switch_plan.h"

#include <algorithm>

#include "shuffle.h"

namespace rotavo {

SwitchPlan planSwitch(size_t selectedNames, const SelectedPresets& inRead, int presetCount, int equipped, bool cycle)
{
    SwitchPlan plan;
    if (selectedNames == 0)
        return plan;
    auto putOn = [&](int number) {
        plan.kind = SwitchPlan::Kind::putOn;
        plan.preset = number;
        return plan;
    };
    if (selectedNames == 1)
        return inRead.firstsByName.empty() ? plan : putOn(inRead.firstsByName.front());

    plan.restartsCount = true;
    // With no other preset to take, the equipped one goes on again; a number the game
    // does not have puts nothing on.
    auto equippedAgain = [&] { return equipped >= 0 && equipped < presetCount ? putOn(equipped) : plan; };
    if (cycle) {
        const auto& presets = inRead.inGarageOrder;
        if (presets.empty())
            return equippedAgain();
        // Needs ascending numbers. With 1, 4 and 6 selected, equipped 4 gives 6, equipped 6 wraps
        // to 1, and equipped -1 gives 1.
        auto after = std::upper_bound(presets.begin(), presets.end(), equipped);
        const int next = after != presets.end() ? *after : presets.front();
        return next == equipped ? equippedAgain() : putOn(next);
    }
    const auto& names = inRead.firstsByName;
    auto other = [&](int number) { return shuffleTakes(number, equipped); };
    const int others = int(std::count_if(names.begin(), names.end(), other));
    if (others == 0)
        return equippedAgain();
    // A lone candidate needs no draw: first numbers 2 and 5 with 2 equipped give 5.
    if (others == 1)
        return putOn(*std::find_if(names.begin(), names.end(), other));
    plan.kind = SwitchPlan::Kind::draw;
    plan.among = others;
    return plan;
}

} // namespace rotavo
