/*
 * Copies the preset names and the equipped index out of the loadout save; a save that tests false
 * leaves equipped at -1.
 */
#include "garage_read.h"

namespace rotavo {

GarageRead readGarage(LoadoutSaveWrapper& save)
{
    GarageRead read;
    if (!save)
        return read; // the profile is not there yet
    read.loaded = true;
    ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
    const int count = presets.Count();
    // Cast to size_t, a negative count would ask for a huge reservation.
    read.names.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        read.names.push_back(presets.Get(i).GetName());
    read.equipped = save.GetIndex(save.GetEquippedLoadout());
    return read;
}

GarageRead readGarage(const GameWrapper& game)
{
    // Held in a local because a temporary cannot bind to the other overload's non-const reference.
    LoadoutSaveWrapper save = game.GetUserLoadoutSave();
    return readGarage(save);
}

} // namespace rotavo
