// The settings page's view of the preset list: filtered names, the count of ticks
// and what the next switch puts on.

#include "preset_view.h"

#include "../presets/next_preset.h"
#include "../presets/shuffle.h"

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

void PresetView::refresh(const PresetSource& source, const SwitchSetting& now)
{
    if (countedAtList != source.listVersion || countedAtSelection != source.selection.version() ||
        !(countedFor == now)) {
        sayWhatTheTicksDo(source, now);
        countedAtList = source.listVersion;
        countedAtSelection = source.selection.version();
        countedFor = now;
    }
    if (filter.active() && shownAtList != source.listVersion)
        filterEdited(source);
}

void PresetView::filterEdited(const PresetSource& source)
{
    shownAtList = UINT64_MAX;
    if (!filter.active())
        return; // the page shows the whole list
    showPassing(source.names, source.withLineBreak);
    shownAtList = source.listVersion;
}

void PresetView::sayWhatTheTicksDo(const PresetSource& source, const SwitchSetting& now)
{
    // The switch's own walk of the ticked names: how many there are, the first, and
    // the shuffle's candidates among them.
    lines = int(source.names.size());
    tickedLines = 0;
    int names = 0, firstLines = 0, candidates = 0;
    const std::string* first = nullptr;
    const std::string* candidate = nullptr;
    rotavo::forEachTickedName(source.names, source.byName, source.selection,
                              [&](const std::string& name, int position, size_t nameLines) {
                                  tickedLines += int(nameLines);
                                  if (++names == 1) {
                                      first = &name;
                                      firstLines = int(nameLines);
                                  }
                                  if (rotavo::shuffleTakes(position, now.worn) && ++candidates == 1)
                                      candidate = &name;
                                  return true;
                              });

    if (names == 0)
        warning = "No preset is ticked: nothing will be switched";
    else if (names == 1 && firstLines == 1)
        warning = "Only one preset is ticked: each switch puts on " + *first;
    else if (names == 1)
        warning = "Only presets named " + *first + " are ticked: each switch puts on the first of them";
    else
        warning.clear();

    // As changePreset goes: nothing with no tick; the one ticked name whatever is worn;
    // else the cycle's next ticked number, or a draw among the candidates.
    nextPreset.clear();
    if (names == 0)
        return;
    if (!now.enabled) {
        nextPreset = "Next preset: none while the plugin is off";
    } else if (!now.garage) {
        nextPreset = "Next preset: none until the game has loaded your presets";
    } else if (names == 1) {
        nextPreset = "Next preset: " + *first;
    } else if (now.cycle) {
        // The page names a preset by the plugin's list; the switch asks the game for
        // each name, which agrees with it until the garage changes without an event.
        const int count = int(source.names.size());
        const int pick = rotavo::nextInCycle(
            count, now.worn, [&](int number) { return source.selection.ticked(source.names[size_t(number)]); });
        if (pick >= 0 && pick < count)
            nextPreset = "Next preset: " + source.names[size_t(pick)];
    } else if (candidates == 1) {
        nextPreset = "Next preset: " + *candidate;
    } else {
        nextPreset = "Next preset: one of " + std::to_string(candidates) + " at random";
    }
}
