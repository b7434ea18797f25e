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

#include "../presets/presets.h"

namespace rotavo {

// The preset list's region on the page. The filter box above it, the box's label and
// its help marker span its width.
inline constexpr float kPresetListWidth = 300.0f;
inline constexpr float kPresetListHeight = 300.0f;

// What a switch depends on besides the selection and the garage, as the page read it.
struct SwitchSetting {
    bool enabled = true; // rv_enabled
    bool cycle = false;  // ChangeMode
    bool locked = false; // LockPreset
    bool operator==(const SwitchSetting&) const = default;
};

// The page's latest read of the garage: which one it is, and whether the page may
// stand behind it.
struct PageRead {
    const GarageRead& read;
    uint64_t version;
    bool standing;
};

struct PresetView {
    PresetFilter filter;
    // Positions in the preset list of the names the filter lets through, in garage order.
    std::vector<uint32_t> shown;
    // Indexes in `shown` of the names holding a line break: their lines are taller.
    std::vector<uint32_t> shownWithLineBreak;

    // Lines of the list that are ticked, of all its lines. Equal names share one tick,
    // and each of their lines shows it, so each counts.
    int tickedLines = 0;
    int lines = 0;
    // Ticked names: 0, 1 or more, what an automatic switch then does.
    int tickedNames = 0;
    // What the page warns of when a switch cannot vary, or empty.
    std::string warning;
    // What the player wears, what the next switch puts on, and what a due switch at
    // the next map load does; each empty when the page cannot stand behind its read
    // of the garage, or has nothing to say.
    std::string wearing;
    std::string nextPreset;
    std::string dueWhat;

    // Works out again whatever has moved since the last frame: the count and the
    // warning when the list or the selection has; the next preset when the read, the
    // selection or `now` has; the shown names when the list has.
    void refresh(Presets::View& list, const PageRead& read, const SwitchSetting& now);
    // The filter's text has just changed: the shown names are worked out again at once.
    void filterEdited(const Presets::View& list);

    // `withLineBreak`: the positions of the names holding a line break, ascending.
    void showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak);

private:
    void countTicks(Presets::View& list);
    void sayNextPreset(Presets::View& list, const PageRead& read, const SwitchSetting& now);

    uint64_t shownAtList = UINT64_MAX;
    uint64_t countedAt = UINT64_MAX;
    uint64_t nextAtRead = UINT64_MAX;
    uint64_t nextAtSelection = UINT64_MAX;
    bool nextStanding = false;
    SwitchSetting nextFor;
};

} // namespace rotavo
