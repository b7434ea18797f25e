// What the next switch does on one read of the garage: the plan changePreset acts on
// and the settings page shows.

#include <vector>

#include <gtest/gtest.h>

#include "switch_plan.h"

namespace {

using rotavo::planSwitch;
using rotavo::SelectedPresets;
using rotavo::SwitchPlan;
using Kind = SwitchPlan::Kind;

// The read's selected presets in garage order, and each selected name's first number.
SelectedPresets inRead(std::vector<int> numbers, std::vector<int> firstsByName)
{
    return SelectedPresets{std::move(numbers), std::move(firstsByName)};
}

TEST(SwitchPlan, FromTheSelectionTheReadTheEquippedOneAndTheMode)
{
    // The read holds Alpha, Bravo, Charlie, Delta at 0 to 3 unless a row says otherwise.
    const auto none = inRead({}, {});
    const auto charlie = inRead({2}, {2});
    const auto alphaCharlie = inRead({0, 2}, {0, 2});
    const auto abc = inRead({0, 1, 2}, {0, 1, 2});
    const auto alphaTwice = inRead({0, 1}, {0}); // Alpha, Alpha, Bravo
    const auto alphaTwiceBravo = inRead({0, 1, 2}, {0, 2});
    const struct {
        const char* name;
        size_t selectedNames; // in the selection, whether the read holds them or not
        const SelectedPresets& selected;
        int equipped;
        bool cycle;
        SwitchPlan plan;
    } table[] = {
        {"nothing selected", 0, none, 1, true, {}},
        {"nothing selected, shuffle", 0, none, -1, false, {}},
        {"one selected, another equipped", 1, charlie, 0, true, {Kind::putOn, 2, 0, false}},
        {"one selected and equipped: put on again", 1, charlie, 2, false, {Kind::putOn, 2, 0, false}},
        {"one selected, gone from the garage", 1, none, 0, true, {}},
        {"one name twice: its first", 1, alphaTwice, 0, true, {Kind::putOn, 0, 0, false}},
        {"one name twice, the first equipped: still the first", 1, alphaTwice, 0, false, {Kind::putOn, 0, 0, false}},
        {"cycle, from an unselected one", 2, alphaCharlie, 1, true, {Kind::putOn, 2, 0, true}},
        {"cycle, round past the last", 2, alphaCharlie, 2, true, {Kind::putOn, 0, 0, true}},
        {"cycle, from past the list", 2, alphaCharlie, 9, true, {Kind::putOn, 0, 0, true}},
        {"cycle, nothing equipped", 2, alphaCharlie, -1, true, {Kind::putOn, 0, 0, true}},
        {"cycle, by number: the second Alpha", 2, alphaTwiceBravo, 0, true, {Kind::putOn, 1, 0, true}},
        {"cycle, from the second Alpha", 2, alphaTwiceBravo, 1, true, {Kind::putOn, 2, 0, true}},
        {"shuffle, equipped unselected", 3, abc, 3, false, {Kind::draw, -1, 3, true}},
        {"shuffle, equipped selected", 3, abc, 0, false, {Kind::draw, -1, 2, true}},
        {"shuffle, one other", 2, alphaCharlie, 0, false, {Kind::putOn, 2, 0, true}},
        {"shuffle, nothing equipped", 2, alphaCharlie, -1, false, {Kind::draw, -1, 2, true}},
        // By name: Alpha means its first number, so the second Alpha equipped leaves both.
        {"shuffle, the first Alpha equipped", 2, alphaTwiceBravo, 0, false, {Kind::putOn, 2, 0, true}},
        {"shuffle, the second Alpha equipped", 2, alphaTwiceBravo, 1, false, {Kind::draw, -1, 2, true}},
        // Two names selected, but the garage holds no other preset bearing one: the
        // equipped one goes on again, and the count starts again.
        {"cycle, only the equipped one selected in the garage", 2, charlie, 2, true, {Kind::putOn, 2, 0, true}},
        {"shuffle, only the equipped one selected in the garage", 2, charlie, 2, false, {Kind::putOn, 2, 0, true}},
        {"cycle, none selected in the garage", 2, none, 1, true, {Kind::putOn, 1, 0, true}},
        {"shuffle, none selected in the garage", 2, none, 3, false, {Kind::putOn, 3, 0, true}},
        {"cycle, none in the garage and nothing equipped", 2, none, -1, true, {Kind::nothing, -1, 0, true}},
        {"shuffle, none in the garage, equipped past it", 2, none, 4, false, {Kind::nothing, -1, 0, true}},
    };
    for (const auto& row : table) {
        const SwitchPlan plan = planSwitch(row.selectedNames, row.selected, 4, row.equipped, row.cycle);
        EXPECT_EQ(int(plan.kind), int(row.plan.kind)) << row.name;
        EXPECT_EQ(plan.preset, row.plan.preset) << row.name;
        EXPECT_EQ(plan.among, row.plan.among) << row.name;
        EXPECT_EQ(plan.restartsCount, row.plan.restartsCount) << row.name;
    }
}

} // namespace
