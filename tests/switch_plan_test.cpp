// What the next switch does, from the ticked presets alone: the plan changePreset acts
// on and the settings page shows.

#include <vector>

#include <gtest/gtest.h>

#include "switch_plan.h"

namespace {

using rotavo::planSwitch;
using rotavo::SwitchPlan;
using rotavo::TickedPreset;
using Kind = SwitchPlan::Kind;

TEST(SwitchPlan, FromTheTickedPresetsTheWornOneTheModeAndTheSwitch)
{
    // Numbers 0 to 3 are Alpha, Bravo, Charlie, Delta unless a row says otherwise;
    // {n, false} is a later preset of a name already ticked at a lower number.
    const std::vector<TickedPreset> none;
    const std::vector<TickedPreset> charlie = {{2, true}};
    const std::vector<TickedPreset> alphaCharlie = {{0, true}, {2, true}};
    const std::vector<TickedPreset> abc = {{0, true}, {1, true}, {2, true}};
    const std::vector<TickedPreset> alphaTwice = {{0, true}, {1, false}}; // Alpha, Alpha, Bravo
    const std::vector<TickedPreset> alphaTwiceBravo = {{0, true}, {1, false}, {2, true}};
    const struct {
        const char* name;
        const std::vector<TickedPreset>& ticked;
        int worn;
        bool cycle, enabled;
        SwitchPlan plan;
    } table[] = {
        {"switched off", abc, 1, true, false, {}},
        {"switched off, shuffle", abc, 1, false, false, {}},
        {"nothing ticked", none, 1, true, true, {}},
        {"nothing ticked, shuffle", none, -1, false, true, {}},
        {"one ticked, another worn", charlie, 0, true, true, {Kind::putOn, 2, 0}},
        {"one ticked and worn: put on again", charlie, 2, false, true, {Kind::putOn, 2, 0}},
        {"one name twice: its first", alphaTwice, 0, true, true, {Kind::putOn, 0, 0}},
        {"one name twice, the first worn: still the first", alphaTwice, 0, false, true, {Kind::putOn, 0, 0}},
        {"cycle, from an unticked one", alphaCharlie, 1, true, true, {Kind::putOn, 2, 0}},
        {"cycle, round past the last", alphaCharlie, 2, true, true, {Kind::putOn, 0, 0}},
        {"cycle, from past the list", alphaCharlie, 9, true, true, {Kind::putOn, 0, 0}},
        {"cycle, nothing worn", alphaCharlie, -1, true, true, {Kind::putOn, 0, 0}},
        {"cycle, by number: the second Alpha", alphaTwiceBravo, 0, true, true, {Kind::putOn, 1, 0}},
        {"cycle, from the second Alpha", alphaTwiceBravo, 1, true, true, {Kind::putOn, 2, 0}},
        {"shuffle, worn unticked", abc, 3, false, true, {Kind::random, -1, 3}},
        {"shuffle, worn ticked", abc, 0, false, true, {Kind::random, -1, 2}},
        {"shuffle, one other", alphaCharlie, 0, false, true, {Kind::random, 2, 1}},
        {"shuffle, nothing worn", alphaCharlie, -1, false, true, {Kind::random, -1, 2}},
        // By name: Alpha means its first number, so the second Alpha worn leaves both.
        {"shuffle, the first Alpha worn", alphaTwiceBravo, 0, false, true, {Kind::random, 2, 1}},
        {"shuffle, the second Alpha worn", alphaTwiceBravo, 1, false, true, {Kind::random, -1, 2}},
    };
    for (const auto& row : table) {
        const SwitchPlan plan = planSwitch(row.ticked, row.worn, row.cycle, row.enabled);
        EXPECT_EQ(int(plan.kind), int(row.plan.kind)) << row.name;
        EXPECT_EQ(plan.preset, row.plan.preset) << row.name;
        EXPECT_EQ(plan.among, row.plan.among) << row.name;
    }
}

} // namespace
