// The preset list read from the game, and the stored selection: one digit per preset,
// in garage order.

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"

GarageRead readGarage(LoadoutSaveWrapper& save)
{
    GarageRead read;
    if (!save)
        return read; // the profile is not there yet
    read.loaded = true;
    ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
    const int count = presets.Count();
    read.names.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        read.names.push_back(presets.Get(i).GetName());
    read.worn = save.GetIndex(save.GetEquippedLoadout());
    return read;
}

void Rotavo::updatePresetList()
{
    if (serverReady || mapLoading)
        return;
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    GarageRead read = readGarage(save);
    if (read.loaded)
        takeGarage(read);
}

bool Rotavo::followGarage()
{
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    GarageRead read = readGarage(save);
    bool same = false;
    presets.withLock([&](PresetList::View& list) {
        GarageNews& news = list.garage();
        news.loaded = read.loaded;
        news.worn = read.worn;
        same = !read.loaded || list.is(read.names);
        if (same)
            news.listIsTheGames = true;
    });
    if (same)
        return true;
    // The same rebuild as the garage's events make, and held back as they are: while a
    // map loads the game's list may be half there, and a rebuild drops the ticks of
    // every name it lacks.
    if (serverReady || mapLoading) {
        presets.withLock([](PresetList::View& list) { list.garage().listIsTheGames = false; });
        return false;
    }
    takeGarage(read);
    return true;
}

void Rotavo::noteWornPreset()
{
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    const bool loaded = bool(save);
    const int worn = loaded ? save.GetIndex(save.GetEquippedLoadout()) : -1;
    presets.withLock([&](PresetList::View& list) {
        list.garage().loaded = loaded;
        list.garage().worn = worn;
    });
}

void Rotavo::takeGarage(GarageRead& read)
{
    // No host call is made while the lock is held, as a host may hold its own lock
    // while it draws this page. Only this thread changes the list, so it stays as it
    // is between the two locks.
    const bool firstList = presets.withLock([](PresetList::View& list) { return list.names().empty(); });
    // The first list after an empty one (a start before the garage had loaded) takes
    // its ticks from the stored text, which holds the kept selection.
    std::string stored;
    if (firstList)
        stored = consoleManager->getCvar(rotavo::kPresetStoreVar).getStringValue();

    std::string text;
    bool empty = false;
    presets.withLock([&](PresetList::View& list) {
        GarageNews& news = list.garage();
        news.loaded = true;
        news.worn = read.worn;
        news.listIsTheGames = true;
        text = list.replace(read.names, stored);
        // An empty list means the garage has not loaded: the kept text stays.
        empty = list.names().empty();
        if (!empty)
            list.beginStoreWrite(text);
    });
    if (empty)
        return;
    consoleManager->getCvar(rotavo::kPresetStoreVar).setValue(text);
    presets.withLock([](PresetList::View& list) { list.endStoreWrite(); });
}

void Rotavo::loadPresetStore(CVarWrapper cvar)
{
    std::string text = cvar.getStringValue();
    presets.withLock([&](PresetList::View& list) {
        // The text updatePresetList is writing encodes the selection as it stood:
        // applying it would change nothing, or take back a tick the page made since.
        if (!list.thisThreadWrites(text))
            list.applyStoredText(text);
    });
}

void Rotavo::reloadPresetStore()
{
    std::string text = consoleManager->getCvar(rotavo::kPresetStoreVar).getStringValue();
    presets.withLock([&](PresetList::View& list) { list.selectFromStoredText(text); });
}
