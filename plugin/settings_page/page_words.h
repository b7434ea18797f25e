#pragma once

// What the settings page tells the player of the switch to come, worked out from one
// read of the garage, the selection and the settings, through the switch's own plan:
// the page's lines cannot say other than what the switch and the next map load do.

#include <cstddef>
#include <optional>
#include <string>

#include "../presets/garage_read.h"
#include "../presets/switch_plan.h"

namespace rotavo {

// A line of the page, which may end in a preset's name. For a name the garage holds
// more than once, its place follows ("(3rd in your garage)"). The name is shown on one
// line: a line break in it becomes a space; an empty name shows as "(no name)".
struct Sentence {
    std::string text;    // the line, its name included
    bool noName = false; // the line ends in an empty name: "(no name)" follows, dimmed
    std::string place;   // dimmed; empty but for a name the garage holds more than once
    bool dim = false;    // the whole line dimmed
    bool operator==(const Sentence&) const = default;
};

// The settings as the page read them in this frame, and whether a map is loading.
struct PageState {
    bool enabled = true; // rv_enabled
    bool locked = false; // LockPreset
    bool cycle = false;  // ChangeMode
    bool mapLoading = false;
    int range = 0;            // game_range
    std::optional<int> count; // game_count, when the variable is there
    bool operator==(const PageState&) const = default;
};

// What the page knows of the garage: the latest read (null before the first), and
// what the selection makes of it.
struct GarageFacts {
    const GarageRead* read = nullptr;
    size_t selectedNames = 0; // in the selection, whether the read holds them or not
    size_t listLines = 0;     // lines of the page's list
    const SelectedPresets* inRead = nullptr;
    SwitchPlan plan; // the switch's plan on the read
};

struct PageWords {
    std::string countText; // the count bar's: the count alone; empty without game_count
    float filled = 0.0f;   // the bar's share filled
    Sentence wearing;      // what the player wears
    Sentence next;         // what Change Preset puts on
    Sentence automatic;    // what the map loads to come do; empty without game_count
    Sentence warning;      // why switching cannot vary, or empty
};

PageWords pageWords(const PageState& state, const GarageFacts& garage);

// "1st", "2nd", "3rd", "4th", ..., "11th", "21st", ...
std::string ordinal(int n);

} // namespace rotavo
