#pragma once

// What the settings page shows of the preset list: the presets its filter lets
// through, how many are selected, and what the switch to come does. Each is worked
// out again only when what it comes from has changed, not in every frame: a garage
// can hold thousands of presets.

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "page_words.h"
#include "preset_filter.h"

#include "../presets/presets.h"

namespace rotavo {

// The preset list's region on the page. The filter box above it, the box's label and
// its help marker span its width.
inline constexpr float kPresetListWidth = 300.0f;
inline constexpr float kPresetListHeight = 300.0f;

struct PresetView {
    PresetFilter filter;
    // Positions in the preset list of the names the filter lets through, in garage order.
    std::vector<uint32_t> shown;
    // Indexes in `shown` of the names holding a line break: their lines are taller.
    std::vector<uint32_t> shownWithLineBreak;

    // Lines of the list that are selected, of all its lines. Equal names share one
    // entry, and each of their lines shows it, so each counts.
    int selectedLines = 0;
    int lines = 0;
    // What the page says of the switch to come, from the latest read of the garage.
    PageWords words;

    // Works out again whatever has moved since the last frame: the count when the list
    // or the selection has; the words when the read, the selection or `state` has;
    // the shown names when the list has.
    void refresh(Presets::View& list, const PageState& state);
    // The filter's text has just changed: the shown names are worked out again at once.
    void filterEdited(const Presets::View& list);

    // `withLineBreak`: the positions of the names holding a line break, ascending.
    void showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak);

private:
    uint64_t shownAtList = UINT64_MAX;
    uint64_t countedAt = UINT64_MAX;
    uint64_t wordsAtRead = UINT64_MAX;
    uint64_t wordsAtSelection = UINT64_MAX;
    PageState wordsFor;
};

} // namespace rotavo
