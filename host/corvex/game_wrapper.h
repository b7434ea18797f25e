#pragma once

#include <functional>
#include <memory>
#include <string>

#include "corvex/export.h"
#include "corvex/game_wrappers.h"
#include "corvex/loadout_wrappers.h"

namespace corvex::sdk {
struct PluginSession;
}

// The plugin's gateway to the game.
class CORVEX_SDK_API GameWrapper {
public:
    using EventCallback = std::function<void(std::string eventName)>;
    using Task = std::function<void(GameWrapper gw)>;

    explicit GameWrapper(std::shared_ptr<corvex::sdk::PluginSession> session);

    // Calls back each time the game runs the named function, on the game thread.
    void HookEvent(std::string eventName, EventCallback callback);
    // Runs the task later on the game thread.
    void Execute(Task task);

    bool IsInGame() const;
    bool IsInOnlineGame() const;
    ServerWrapper GetCurrentGameState() const;
    LoadoutSaveWrapper GetUserLoadoutSave() const;

private:
    std::shared_ptr<corvex::sdk::PluginSession> session_;
};
