#pragma once

// One read of the player's garage, made on the game thread. The garage can change
// without an event, so every decision about presets takes a read of its own and
// decides on it alone.

#include <string>
#include <vector>

#include "corvex/game_wrapper.h"
#include "corvex/loadout_wrappers.h"

namespace rotavo {

struct GarageRead {
    bool loaded = false;            // the game had the player's presets
    std::vector<std::string> names; // in garage order: position i is the game's preset i
    int equipped = -1;              // the equipped preset's number
    bool operator==(const GarageRead&) const = default;

    // Whether `number` is one of the read's presets.
    bool holds(int number) const { return number >= 0 && size_t(number) < names.size(); }
};

// The garage through the player's loadout save, which the caller keeps for what it
// does next (the switch puts a preset on through it).
GarageRead readGarage(LoadoutSaveWrapper& save);
// The garage as the game has it now.
GarageRead readGarage(const GameWrapper& game);

} // namespace rotavo
