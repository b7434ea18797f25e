// The settings page's view of the preset list: filtered names and the count of ticks.

#include "preset_view.h"

#include <algorithm>
#include <numeric>
#include <string_view>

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

void PresetView::countTicked(const std::vector<std::string>& list, const std::map<std::string, bool>& selection,
                             bool listChanged)
{
    if (listChanged || byName.size() != list.size()) {
        byName.resize(list.size());
        std::iota(byName.begin(), byName.end(), 0u);
        // Byte-wise, as the selection orders its keys.
        std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return list[a] < list[b]; });
    }
    // The list and the selection walked side by side, both in name order. A name
    // counts as ticked only with a ticked entry, as the switch sees it.
    names = 0;
    ticked = 0;
    const std::string* onlyName = nullptr;
    auto entry = selection.begin();
    for (size_t k = 0; k < byName.size(); ++k) {
        const std::string& name = list[byName[k]];
        if (k > 0 && name == list[byName[k - 1]])
            continue;
        ++names;
        while (entry != selection.end() && entry->first < name)
            ++entry;
        if (entry != selection.end() && entry->first == name && entry->second && ++ticked == 1)
            onlyName = &name;
    }
    if (ticked == 0)
        warning = "No preset is ticked: nothing will be switched";
    else if (ticked == 1)
        warning = "Only one preset is ticked: each switch puts on " + *onlyName;
    else
        warning.clear();
}
