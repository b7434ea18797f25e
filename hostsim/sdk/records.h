#pragma once

// What the handles of the SDK point at inside the stand-in host.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "corvex/cvar_wrapper.h"

namespace corvex::sdk {

// One loaded plugin's connection to the host. Everything a plugin registers is
// tagged with its session, so the host can drop it before the module goes away.
struct PluginSession {
    uint64_t id = 0;
    std::string pluginName;
    // Why the kept values file could not be read at load; the session's values
    // must then never replace it.
    std::string keptValuesUnreadable;
};

struct CVarRecord : std::enable_shared_from_this<CVarRecord> {
    uint64_t owner = 0;
    std::string name;
    std::string defaultValue;
    std::string description;
    bool searchable = true;
    bool hasMin = false;
    float min = 0.0f;
    bool hasMax = false;
    float max = 0.0f;
    bool saveToCfg = true;

    struct Callback {
        uint64_t session; // that attached it; 0: the host
        CVarWrapper::ChangeCallback call;
    };

    std::mutex mutex; // guards value, kept and callbacks
    std::string value;
    // The value as the session last read it from the kept values file or wrote it
    // there: a save writes the line of a value that differs, and of no other.
    std::optional<std::string> kept;
    // Replaced, never changed in place: a change takes the list without copying it.
    std::shared_ptr<const std::vector<Callback>> callbacks;

    // Forgets the callbacks a session attached: they are its module's code.
    void dropCallbacksOf(uint64_t session)
    {
        std::lock_guard lock(mutex);
        if (!callbacks)
            return;
        auto remaining = std::make_shared<std::vector<Callback>>();
        for (const Callback& c : *callbacks)
            if (c.session != session)
                remaining->push_back(c);
        callbacks = std::move(remaining);
    }
};

struct MatchRecord {
    bool online = false;
    bool inGame = true; // false for a game state that is neither (a replay)
    int playlistId = 0;
    bool hasCar = true;
};

// A preset of the garage; its name can change while handles to it are held.
struct PresetRecord {
    std::string name; // guarded by the host's mutex
};

struct GarageRecord {};

} // namespace corvex::sdk
