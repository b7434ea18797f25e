// The settings page's view of the preset list: filtered names, the count of ticks
// and what the next switch puts on.

#include "preset_view.h"

#include "../presets/switch_plan.h"

void PresetView::showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak)
{
    shown.clear();
    shownWithLineBreak.clear();
    size_t tall = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i];
        if (!filter.passes(name))
            continue;
        while (tall < withLineBreak.size() && withLineBreak[tall] < i)
            ++tall;
        if (tall < withLineBreak.size() && withLineBreak[tall] == i)
            shownWithLineBreak.push_back(uint32_t(shown.size()));
        shown.push_back(uint32_t(i));
    }
}

void PresetView::refresh(PresetList::View& list, const SwitchSetting& now)
{
    if (countedAtList != list.listVersion() || countedAtSelection != list.selection().version() ||
        !(countedFor == now)) {
        sayWhatTheTicksDo(list.names(), list.ticked(), now);
        countedAtList = list.listVersion();
        countedAtSelection = list.selection().version();
        countedFor = now;
    }
    if (filter.active() && shownAtList != list.listVersion())
        filterEdited(list);
}

void PresetView::filterEdited(const PresetList::View& list)
{
    shownAtList = UINT64_MAX;
    if (!filter.active())
        return; // the page shows the whole list
    showPassing(list.names(), list.withLineBreak());
    shownAtList = list.listVersion();
}

void PresetView::sayWhatTheTicksDo(const std::vector<std::string>& names, const TickedPresets& ticked,
                                   const SwitchSetting& now)
{
    lines = int(names.size());
    counted = ticked.known;
    tickedLines = int(ticked.inGarageOrder.size());
    tickedNames = int(ticked.firstsByName.size());
    warning.clear();
    nextPreset.clear();
    if (!counted)
        return;

    const std::string* first = tickedNames > 0 ? &names[size_t(ticked.firstsByName.front())] : nullptr;
    if (tickedNames == 0)
        warning = lines == 0 ? "Your garage has no presets: nothing will be switched"
                             : "No preset is ticked: nothing will be switched";
    else if (tickedNames == 1 && tickedLines == 1)
        warning = "Only one preset is ticked: each switch puts on " + *first;
    else if (tickedNames == 1)
        warning = "Only presets named " + *first + " are ticked: each switch puts on the first of them";

    if (tickedNames == 0)
        return;
    if (!now.enabled) {
        nextPreset = "Next preset: none while the plugin is off";
        return;
    }
    if (!now.loaded) {
        nextPreset = "Next preset: none until the game has loaded your presets";
        return;
    }
    if (!now.current)
        return; // the garage may have moved since it was read: nothing rather than a guess
    // The switch's own plan, so the line says what it does.
    const rotavo::SwitchPlan plan = rotavo::planSwitch(ticked.inGarageOrder, now.worn, now.cycle, now.enabled);
    const bool named = plan.kind == rotavo::SwitchPlan::Kind::putOn ||
        (plan.kind == rotavo::SwitchPlan::Kind::random && plan.among == 1);
    if (named && plan.preset >= 0 && size_t(plan.preset) < names.size())
        nextPreset = "Next preset: " + names[size_t(plan.preset)];
    else if (plan.kind == rotavo::SwitchPlan::Kind::random)
        nextPreset = "Next preset: one of " + std::to_string(plan.among) + " at random";
}
