// The settings page's view of the preset list: filtered names, the count of ticks
// and what the next switch puts on.

#include "preset_view.h"

namespace rotavo {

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

void PresetView::refresh(Presets::View& list, const PageRead& read, const SwitchSetting& now)
{
    // The selection's version moves with every new list as well.
    const uint64_t selection = list.selection().version();
    if (countedAt != selection) {
        countTicks(list);
        countedAt = selection;
    }
    if (nextAtRead != read.version || nextAtSelection != selection || nextStanding != read.standing ||
        !(nextFor == now)) {
        sayNextPreset(list, read, now);
        nextAtRead = read.version;
        nextAtSelection = selection;
        nextStanding = read.standing;
        nextFor = now;
    }
    if (filter.active() && shownAtList != list.listVersion())
        filterEdited(list);
}

void PresetView::filterEdited(const Presets::View& list)
{
    shownAtList = UINT64_MAX;
    if (!filter.active())
        return; // the page shows the whole list
    showPassing(list.names(), list.withLineBreak());
    shownAtList = list.listVersion();
}

void PresetView::countTicks(Presets::View& list)
{
    const std::vector<std::string>& names = list.names();
    const SelectedPresets& selected = list.selected();
    lines = int(names.size());
    tickedLines = int(selected.inGarageOrder.size());
    tickedNames = int(selected.firstsByName.size());
    warning.clear();
    const std::string* first = tickedNames > 0 ? &names[size_t(selected.firstsByName.front())] : nullptr;
    if (tickedNames == 0)
        warning = lines == 0 ? "Your garage has no presets: nothing will be switched"
                             : "No preset is ticked: nothing will be switched";
    else if (tickedNames == 1 && tickedLines == 1)
        warning = "Only one preset is ticked: each switch puts on " + *first;
    else if (tickedNames == 1)
        warning = "Only presets named " + *first + " are ticked: each switch puts on the first of them";
}

void PresetView::sayNextPreset(Presets::View& list, const PageRead& page, const SwitchSetting& now)
{
    wearing.clear();
    nextPreset.clear();
    dueWhat.clear();
    // Nothing from a read the garage may have moved on from, rather than a guess.
    const GarageRead& read = page.read;
    if (page.standing && read.loaded && read.equipped >= 0 && size_t(read.equipped) < read.names.size())
        wearing = "Wearing: " + read.names[size_t(read.equipped)];
    if (!now.enabled) {
        nextPreset = "Plugin off: Change Preset and the automatic switch do nothing";
        return;
    }
    if (!page.standing)
        return;
    if (!read.loaded) {
        if (list.selection().selectedNames() > 0)
            nextPreset = "Next preset: none until the game has loaded your presets";
        return;
    }
    if (list.selection().selectedNames() == 0)
        return; // the warning says nothing is ticked
    // The switch's own plan on the same read, so the lines say what it does.
    const SwitchPlan plan = list.plan(read, now.cycle);
    switch (plan.kind) {
    case SwitchPlan::Kind::putOn: {
        const std::string& name = read.names[size_t(plan.preset)];
        if (plan.preset == read.equipped) {
            nextPreset = "Next preset: " + name + ", the one you wear: Change Preset puts it on again";
            dueWhat = "the next map load puts " + name + " on again";
        } else {
            nextPreset = "Next preset: " + name;
            dueWhat = "the next map load puts on " + name;
        }
        break;
    }
    case SwitchPlan::Kind::draw: {
        const std::string among = "one of " + std::to_string(plan.among) + " at random";
        nextPreset = "Next preset: " + among;
        dueWhat = "the next map load puts on " + among;
        break;
    }
    case SwitchPlan::Kind::nothing:
        nextPreset = "Next preset: none, no ticked preset is in your garage";
        dueWhat = "no ticked preset is in your garage";
        break;
    }
    if (now.locked)
        nextPreset += " (locked: only Change Preset switches)";
}

} // namespace rotavo
