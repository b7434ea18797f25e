#pragma once

// What the next switch does on one read of the garage. changePreset acts on this
// answer and the settings page shows it, so the two cannot disagree.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rotavo {

// The presets of one read whose names are selected, by number.
struct SelectedPresets {
    // Every such preset, in garage order: what the cycle walks.
    std::vector<int> inGarageOrder;
    // The first number of each selected name the read holds, in the selection's key
    // order: what the shuffle draws among.
    std::vector<int> firstsByName;
};

struct SwitchPlan {
    enum class Kind {
        nothing, // no preset is put on
        putOn,   // `preset` is put on, also when it is the equipped one
        draw,    // the shuffle draws one of `among` presets other than the equipped one
    };
    Kind kind = Kind::nothing;
    int preset = -1;
    int among = 0;
    // Two or more names are selected: the match count starts again.
    bool restartsCount = false;
    bool operator==(const SwitchPlan&) const = default;
};

// `selectedNames`: how many names the selection holds selected, in the read or not.
// `inRead`: the read's presets bearing them; `presetCount`: the read's number of
// presets; `equipped`: its equipped number.
//
// No name selected: nothing. One: the first preset bearing it, also when it is
// equipped; nothing when none does. Two or more: the cycle takes the next selected
// number after the equipped one, round past the last; the shuffle draws among the
// names' first numbers other than the equipped one. When no other preset can be
// taken, both put the equipped one on again.
SwitchPlan planSwitch(size_t selectedNames, const SelectedPresets& inRead, int presetCount, int equipped, bool cycle);

// Whether a switch asked for now is refused before anything else: while the plugin is
// off, and while a map loads.
inline bool switchRefused(bool on, bool loading) { return !on || loading; }

} // namespace rotavo
