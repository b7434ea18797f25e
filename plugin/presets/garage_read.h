#pragma once

// One read of the player's garage, made on the game thread. The garage can change
// without an event, so every decision about presets takes a read of its own and
// decides on it alone.

#include <string>
#include <vector>

#include "corvex/loadout_wrappers.h"

namespace rotavo {

struct GarageRead {
    bool loaded = false;            // the game had the player's presets
    std::vector<std::string> names; // in garage order: position i is the game's preset i
    int equipped = -1;              // the equipped preset's number
};

GarageRead readGarage(LoadoutSaveWrapper& save);

} // namespace rotavo
