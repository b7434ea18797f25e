#pragma once

// What the settings page shows of the preset list: the presets its filter lets
// through, how many are ticked, and what the next switch puts on. Each is worked
// out again only when what it comes from has changed, not in every frame: a garage
// can hold thousands of presets.

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "preset_filter.h"

#include "../presets/preset_list.h"

// The preset list's region on the page. The filter box above it, the box's label and
// its help marker span its width.
inline constexpr float kPresetListWidth = 300.0f;
inline constexpr float kPresetListHeight = 300.0f;

// The width of a text box whose label `label` ends at the list's right edge (the
// benchmark's bare page draws its filter box by it).
inline float widthBesideLabel(const char* label)
{
    return kPresetListWidth - ImGui::CalcTextSize(label).x - ImGui::GetStyle().ItemInnerSpacing.x;
}

// What a switch depends on besides the list and the selection, as the page read it.
struct SwitchSetting {
    bool enabled = true; // rv_enabled
    bool cycle = false;  // ChangeMode
    bool loaded = false; // the game has the player's presets
    // The list and the worn preset are the game's, as read since the page was opened.
    bool current = false;
    int worn = -1; // the worn preset's number
    bool operator==(const SwitchSetting&) const = default;
};

struct PresetView {
    PresetFilter filter;
    // Positions in the preset list of the names the filter lets through, in garage order.
    std::vector<uint32_t> shown;
    // Indexes in `shown` of the names holding a line break: their lines are taller.
    std::vector<uint32_t> shownWithLineBreak;

    // Lines of the list that are ticked, of all its lines. Equal names share one tick,
    // and each of their lines shows it, so each counts. Not `counted` when the list's
    // name order did not cover it (a bug): then nothing is said of the ticks.
    bool counted = true;
    int tickedLines = 0;
    int lines = 0;
    // Ticked names: 0, 1 or more, what an automatic switch then does.
    int tickedNames = 0;
    // What the page warns of when a switch cannot vary, or empty.
    std::string warning;
    // What the next switch puts on; empty when no preset is ticked or the line may be stale.
    std::string nextPreset;

    // Works out again whatever has moved since the last frame: the count, the warning
    // and the next preset when the list, the selection or `now` has; the shown names
    // when the list has.
    void refresh(PresetList::View& list, const SwitchSetting& now);
    // The filter's text has just changed: the shown names are worked out again at once.
    void filterEdited(const PresetList::View& list);

    // `withLineBreak`: the positions of the names holding a line break, ascending.
    void showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak);
    // The count, the warning and the next preset for these ticked presets of `names`.
    void sayWhatTheTicksDo(const std::vector<std::string>& names, const TickedPresets& ticked,
                           const SwitchSetting& now);

private:
    uint64_t shownAtList = UINT64_MAX;
    uint64_t countedAtList = UINT64_MAX;
    uint64_t countedAtSelection = UINT64_MAX;
    SwitchSetting countedFor;
};
