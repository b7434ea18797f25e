#pragma once

// The game functions the simulated game raises, with corvex-sim's short aliases.

#include <string>

namespace corvex::sim::events {

inline constexpr const char* kClockUpdate = "Function QVGame.GameEvent_Pitchball_QV.OnGameTimeUpdated";
inline constexpr const char* kReadyUp = "Function QVGame.PRI_QV.ServerReadyUp";
inline constexpr const char* kPreLoadMap = "Function QVGame.LoadingScreen_QV.HandlePreLoadMap";
inline constexpr const char* kPostLoadMap = "Function QVGame.LoadingScreen_QV.HandlePostLoadMap";
inline constexpr const char* kAddListeners = "Function QVGame.LoadoutSet_QV.AddListeners";
inline constexpr const char* kRenamePreset = "Function QVGame.ProfileLoadoutSave_QV.RenamePreset";

// The full event name for an alias; any other name is taken as it is.
inline std::string fullName(const std::string& name)
{
    struct Alias {
        const char* alias;
        const char* full;
    };
    static const Alias aliases[] = {
        {"tick", kClockUpdate},     {"ready", kReadyUp},          {"preload", kPreLoadMap},
        {"postload", kPostLoadMap}, {"listeners", kAddListeners}, {"rename", kRenamePreset},
    };
    for (auto& a : aliases)
        if (name == a.alias)
            return a.full;
    return name;
}

} // namespace corvex::sim::events
