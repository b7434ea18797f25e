#include "switch_plan.h"

namespace rotavo {

SwitchPlan planSwitch(std::span<const TickedPreset> ticked, int worn, bool cycle, bool enabled)
{
    SwitchPlan plan;
    if (!enabled)
        return plan;
    int names = 0, firstNumber = -1, candidates = 0, candidate = -1;
    for (const TickedPreset& preset : ticked) {
        if (!preset.firstOfName)
            continue;
        if (++names == 1)
            firstNumber = preset.number;
        if (preset.number != worn && ++candidates == 1)
            candidate = preset.number;
    }
    if (names == 0)
        return plan;
    if (names == 1) {
        plan.kind = SwitchPlan::Kind::putOn;
        plan.preset = firstNumber;
        return plan;
    }
    if (cycle) {
        // Two names give two numbers at least, so one of them is not the worn one.
        plan.kind = SwitchPlan::Kind::putOn;
        plan.preset = ticked.front().number;
        for (const TickedPreset& preset : ticked) {
            if (preset.number > worn) {
                plan.preset = preset.number;
                break;
            }
        }
        return plan;
    }
    plan.kind = SwitchPlan::Kind::random;
    plan.among = candidates;
    if (candidates == 1)
        plan.preset = candidate;
    return plan;
}

} // namespace rotavo
