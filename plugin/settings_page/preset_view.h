#pragma once

// What the settings page shows of the preset list: the presets its filter lets
// through, and how many are ticked. Each is worked out again only when what it
// comes from has changed, not in every frame: a garage can hold thousands of presets.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "preset_filter.h"

struct PresetView {
    PresetFilter filter;
    // Positions in the preset list of the names the filter lets through, in garage order.
    std::vector<uint32_t> shown;
    // Indexes in `shown` of the names holding a line break: their lines are taller.
    std::vector<uint32_t> shownWithLineBreak;
    uint64_t shownAtList = UINT64_MAX; // the list's change count `shown` was worked out at

    // Distinct names of the list and how many of them are ticked: the switch picks
    // among ticked names, so equal names are one preset to it.
    int names = 0;
    int ticked = 0;
    // What the page warns of when a switch cannot vary, or empty.
    std::string warning;
    uint64_t countedAtList = UINT64_MAX, countedAtSelection = UINT64_MAX;
    // Positions of the list in name order, for the count; kept while the list stays.
    std::vector<uint32_t> byName;

    // `withLineBreak`: the positions of the names holding a line break, ascending.
    void showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak);
    // `listChanged`: whether the list is another than at the last count.
    void countTicked(const std::vector<std::string>& list, const std::map<std::string, bool>& selection,
                     bool listChanged);
};
