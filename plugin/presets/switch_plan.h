#pragma once

// What the next switch does, worked out from the ticked presets alone: changePreset
// acts on this answer and the settings page shows it, so the two cannot disagree.

#include <cstdint>
#include <span>

namespace rotavo {

// A preset whose name is ticked: its number in the garage, and whether it is the
// first number bearing that name (the one the switch means by the name).
struct TickedPreset {
    int number;
    bool firstOfName;
    bool operator==(const TickedPreset&) const = default;
};

struct SwitchPlan {
    enum class Kind {
        nothing, // no preset is put on
        putOn,   // `preset` is put on, also when it is the one worn
        random,  // one of `among` presets, drawn by the shuffle; `preset` is the one when among is 1
    };
    Kind kind = Kind::nothing;
    int preset = -1;
    int among = 0;
    bool operator==(const SwitchPlan&) const = default;
};

// `ticked`: every ticked preset, in garage order. One ticked name: its first number,
// whatever is worn. Two or more: the cycle's next ticked number after `worn`, round
// past the last (from the first when `worn` is no ticked number's predecessor); the
// shuffle draws among the names' first numbers other than `worn`.
SwitchPlan planSwitch(std::span<const TickedPreset> ticked, int worn, bool cycle, bool enabled);

} // namespace rotavo
