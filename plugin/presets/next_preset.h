#pragma once

// What the next switch chooses among, read from the plugin's preset list and
// selection: changePreset follows these rules and the settings page shows what
// they give, so the page's "Next preset" line says what the switch does.

#include <cstdint>
#include <string>
#include <vector>

#include "../checks.h"
#include "preset_selection.h"

namespace rotavo {

// Calls visit(name, position, lines) once for each ticked name of the list, in name
// order (the selection's key order), with the name's first position in the list and
// the number of its lines; stops when visit returns false. `byName` holds the list's
// positions in name order, equal names by position (updatePresetList's
// presetNameOrder). The caller holds presetMutex.
template <typename Visit>
void forEachTickedName(const std::vector<std::string>& list, const std::vector<uint32_t>& byName,
                       const PresetSelection& selection, Visit&& visit)
{
    if (!ROTAVO_INVARIANT(byName.size() == list.size()))
        return;
    auto entry = selection.flags().begin();
    const auto last = selection.flags().end();
    for (size_t first = 0; first < byName.size();) {
        const std::string& name = list[byName[first]];
        size_t end = first + 1;
        while (end < byName.size() && list[byName[end]] == name)
            ++end;
        while (entry != last && entry->first < name)
            ++entry;
        if (entry != last && entry->first == name && entry->second && !visit(name, int(byName[first]), end - first))
            return;
        first = end;
    }
}

// The cycle's pick while the preset numbered `worn` is worn: the first number after
// it whose preset tickedAt(number) says is ticked, going once round [0, count); `worn`
// itself when there is none. After the last number comes 0, and so it does after a
// worn number outside the list (negative, or past it, up to INT_MAX).
template <typename TickedAt> int nextInCycle(int count, int worn, TickedAt&& tickedAt)
{
    int candidate = worn;
    for (int step = 0; step < count; ++step) {
        candidate = (candidate < 0 || candidate >= count - 1) ? 0 : candidate + 1;
        if (candidate == worn)
            break;
        if (tickedAt(candidate))
            return candidate;
    }
    return worn;
}

} // namespace rotavo
