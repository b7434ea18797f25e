#include "switch_plan.h"

#include <algorithm>

namespace rotavo {

SwitchPlan planSwitch(std::span<const TickedPreset> ticked, int worn, bool cycle, bool enabled)
{
    SwitchPlan plan;
    if (!enabled)
        return plan;
    // The first two names are enough to tell none, one and more.
    int names = 0, firstNumber = -1;
    for (const TickedPreset& preset : ticked) {
        if (preset.firstOfName && ++names == 1)
            firstNumber = preset.number;
        if (names == 2)
            break;
    }
    if (names == 0)
        return plan;
    plan.kind = SwitchPlan::Kind::putOn;
    if (names == 1) {
        plan.preset = firstNumber;
        return plan;
    }
    if (cycle) {
        // The first ticked number after the worn one, else the first of all: two names
        // give two numbers at least, so it is never the worn one.
        auto after = std::upper_bound(ticked.begin(), ticked.end(), worn,
                                      [](int number, const TickedPreset& preset) { return number < preset.number; });
        plan.preset = after != ticked.end() ? after->number : ticked.front().number;
        return plan;
    }
    plan.kind = SwitchPlan::Kind::random;
    for (const TickedPreset& preset : ticked)
        if (preset.firstOfName && preset.number != worn && ++plan.among == 1)
            plan.preset = preset.number;
    if (plan.among != 1)
        plan.preset = -1;
    return plan;
}

} // namespace rotavo
