/*
 * Counts matches from the game's clock updates and switches the preset at a map load once enough
 * have been counted. Each qualifying update adds a tick; on reaching the threshold the count
 * variable goes up by one and countArmed is cleared, so further ticks add nothing. The next map
 * load arms the counter again, then asks whether a switch is due.
 */
#include "match_counter.h"

#include <limits>

#include "../module_state.h"
#include "../names.h"
#include "../presets/preset_switch.h"
#include "../presets/presets.h"
#include "match_clock.h"

namespace rotavo {

namespace {

constexpr int32_t kTicksPerGame = 60;

// Offline playlists that never count (9 and 19 to 21).
bool excludedOffline(int playlistId) { return playlistId == 9 || (playlistId >= 19 && playlistId <= 21); }

} // namespace

void MatchCounter::loadHooks()
{
    // onLoad set pluginEnabled before registering rv_enabled; it is off here only when
    // the host ran the enable callback with 0 on attaching it, as a host handing a
    // new callback the current value does. The plugin then hooks nothing, and
    // switching it on later adds no hook.
    if (!pluginEnabled)
        return;
    auto& gw = *plugin_.gameGateway;
    // The handlers that capture `this` need the counter to outlive the hooks.
    gw.HookEvent("Function QVGame.GameEvent_Pitchball_QV.OnGameTimeUpdated", [this](std::string) { countMatchTime(); });
    gw.HookEvent("Function QVGame.PRI_QV.ServerReadyUp", [](std::string) { serverReady = true; });
    gw.HookEvent("Function QVGame.LoadingScreen_QV.HandlePreLoadMap", [this](std::string) { checkGameCount(); });
    gw.HookEvent("Function QVGame.LoadingScreen_QV.HandlePostLoadMap", [](std::string) { mapLoading = false; });
    gw.HookEvent("Function QVGame.LoadoutSet_QV.AddListeners", [this](std::string) { presets_.updatePresetList(); });
    gw.HookEvent("Function QVGame.ProfileLoadoutSave_QV.RenamePreset",
                 [this](std::string) { presets_.updatePresetList(); });
}

// The count is cleared only if the switch took place; otherwise it stands, and a later map load
// can try again. Disarming holds off counting until the next map load, even when this is called
// from one.
void MatchCounter::changePreset()
{
    if (!switch_.changePreset())
        return;
    plugin_.consoleManager->getCvar(kGameCountVar).setValue(0);
    countArmed = false;
}

void MatchCounter::unload() { plugin_.consoleManager->getCvar(kGameCountVar).setValue(0); }

void MatchCounter::countMatchTime()
{
    if (presetLocked)
        return;
    ServerWrapper server = plugin_.gameGateway->GetCurrentGameState();
    CVarWrapper gameCount = plugin_.consoleManager->getCvar(kGameCountVar);
    if (!server)
        return;
    if (server.GetGameCar().IsNull())
        return;
    int playlistId = server.GetPlaylist().GetPlaylistId();
    // The playlist exclusion applies offline only: playlist 9 counts online but not offline.
    bool qualifies =
        plugin_.gameGateway->IsInOnlineGame() || (plugin_.gameGateway->IsInGame() && !excludedOffline(playlistId));
    if (!qualifies)
        return;
    timeTicks = ticksAfterUpdate(timeTicks);
    // The 60th tick counts the match; the 61st still passes the threshold but finds the counter
    // disarmed.
    if (timeTicks >= kTicksPerGame && countArmed) {
        int count = gameCount.getIntValue();
        if (count < std::numeric_limits<int>::max())
            gameCount.setValue(count + 1);
        countArmed = false;
    }
}

void MatchCounter::checkGameCount()
{
    // Ticks restart only after a counted match. If 40 were gathered without reaching 60, they are
    // kept, and 20 more complete the count.
    if (!countArmed) {
        timeTicks = 0;
        countArmed = true;
    }
    CVarWrapper gameRange = plugin_.consoleManager->getCvar(kGameRangeVar);
    CVarWrapper gameCount = plugin_.consoleManager->getCvar(kGameCountVar);
    const bool locked = presetLocked;
    // The reset comes before the read below, so matches counted before the lock do not bear on the
    // decision.
    if (locked)
        gameCount.setValue(0);
    const int count = gameCount.getIntValue();
    if (switchDueAtMapLoad(count, gameRange.getIntValue(), locked)) {
        logMessage("Preset switch activated!");
        changePreset();
    }
    // Set after any switch, so changePreset still runs with the earlier flag values; mapLoading
    // then holds until the post-load hook clears it.
    serverReady = false;
    mapLoading = true;
}

} // namespace rotavo
