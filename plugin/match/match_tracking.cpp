// Following the game through map loads and matches, and the automatic switch.

#include <limits>

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"
#include "match_clock.h"

bool serverReady = false;
bool mapLoading = false;
bool countArmed = true;
int32_t timeTicks = 0;

namespace {

constexpr int32_t kTicksPerGame = 60;

// Offline playlists that never count (9 and 19 to 21).
bool excludedOffline(int playlistId) { return playlistId == 9 || (playlistId >= 19 && playlistId <= 21); }

} // namespace

void Rotavo::loadHooks()
{
    // onLoad set the flag on before registering rv_enabled; it is off here only when
    // the host ran the enable callback with 0 on attaching it, as a host handing a
    // new callback the current value does. The plugin then hooks nothing, and
    // switching it on later adds no hook.
    if (!pluginEnabled)
        return;
    auto& gw = *gameGateway;
    gw.HookEvent("Function QVGame.GameEvent_Pitchball_QV.OnGameTimeUpdated", [this](std::string) { countMatchTime(); });
    gw.HookEvent("Function QVGame.PRI_QV.ServerReadyUp", [](std::string) { serverReady = true; });
    gw.HookEvent("Function QVGame.LoadingScreen_QV.HandlePreLoadMap", [this](std::string) { checkGameCount(); });
    gw.HookEvent("Function QVGame.LoadingScreen_QV.HandlePostLoadMap", [this](std::string) {
        mapLoading = false;
        noteWornPreset();
    });
    gw.HookEvent("Function QVGame.LoadoutSet_QV.AddListeners", [this](std::string) { updatePresetList(); });
    gw.HookEvent("Function QVGame.ProfileLoadoutSave_QV.RenamePreset", [this](std::string) { updatePresetList(); });
}

void Rotavo::countMatchTime()
{
    if (presetLocked)
        return;
    ServerWrapper server = gameGateway->GetCurrentGameState();
    CVarWrapper gameCount = consoleManager->getCvar(rotavo::kGameCountVar);
    if (!server)
        return;
    if (server.GetGameCar().IsNull())
        return;
    int playlistId = server.GetPlaylist().GetPlaylistId();
    bool qualifies = gameGateway->IsInOnlineGame() || (gameGateway->IsInGame() && !excludedOffline(playlistId));
    if (!qualifies)
        return;
    timeTicks = rotavo::ticksAfterUpdate(timeTicks);
    if (timeTicks >= kTicksPerGame && countArmed) {
        int count = gameCount.getIntValue();
        if (count < std::numeric_limits<int>::max())
            gameCount.setValue(count + 1);
        countArmed = false;
    }
}

void Rotavo::checkGameCount()
{
    if (!countArmed) {
        timeTicks = 0;
        countArmed = true;
    }
    CVarWrapper gameRange = consoleManager->getCvar(rotavo::kGameRangeVar);
    CVarWrapper gameCount = consoleManager->getCvar(rotavo::kGameCountVar);
    if (presetLocked)
        gameCount.setValue(0);
    if (gameCount.getIntValue() >= gameRange.getIntValue()) {
        logMessage("Preset switch activated!");
        changePreset();
    }
    serverReady = false;
    mapLoading = true;
}
