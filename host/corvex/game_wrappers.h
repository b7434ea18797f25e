/*
 * Declares handles that lead from a match to its car and playlist. Each wraps a shared pointer to
 * a read-only MatchRecord, and the null tests look at that pointer alone. A ServerWrapper also
 * offers GetPlaylist, inherited from GameEventWrapper.
 */
#pragma once

#include <memory>

#include "corvex/export.h"

namespace corvex::sdk {
struct MatchRecord;
}

// Handles to objects of the running game. A handle whose object is gone is null.
class CORVEX_SDK_API ActorWrapper {
public:
    ActorWrapper() = default;
    explicit ActorWrapper(std::shared_ptr<const corvex::sdk::MatchRecord> match);

    bool IsNull() const { return match_ == nullptr; }
    explicit operator bool() const { return match_ != nullptr; }

protected:
    // Copies of a handle share this record and keep it alive while they exist.
    std::shared_ptr<const corvex::sdk::MatchRecord> match_;
};

class CORVEX_SDK_API CarWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
};

// Not an ActorWrapper, so it carries its own pointer and null tests.
class CORVEX_SDK_API GameSettingPlaylistWrapper {
public:
    GameSettingPlaylistWrapper() = default;
    explicit GameSettingPlaylistWrapper(std::shared_ptr<const corvex::sdk::MatchRecord> match);

    bool IsNull() const { return match_ == nullptr; }
    explicit operator bool() const { return match_ != nullptr; }
    int GetPlaylistId() const;

private:
    std::shared_ptr<const corvex::sdk::MatchRecord> match_;
};

class CORVEX_SDK_API GameEventWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    GameSettingPlaylistWrapper GetPlaylist() const;
};

class CORVEX_SDK_API ServerWrapper : public GameEventWrapper {
public:
    using GameEventWrapper::GameEventWrapper;
    CarWrapper GetGameCar() const;
};
