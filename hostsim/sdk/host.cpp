// The host's sessions and game thread: hooks, the Execute queue and the game state.

#include <algorithm>
#include <utility>

#include "host.h"
#include "kept_file.h"

namespace corvex::sdk {

// hooks_ starts as an empty list, not null, because hookEvent, raiseEvent and closeSession
// dereference it without a test.
Host::Host()
    : hooks_(std::make_shared<const HookList>()), lockWait_(kept_file::Place::kDefaultLockWait),
      garage_(std::make_shared<GarageRecord>())
{
}

// Built on the first call; the language makes that safe when several threads arrive at once.
Host& Host::get()
{
    static Host host;
    return host;
}

// nextSession_ is not reset, so a session opened later cannot share its number with one from
// before the reset.
void Host::reset()
{
    // Move everything out first: destroying plugin callbacks must not happen under our lock.
    std::vector<std::shared_ptr<CVarRecord>> cvars;
    std::vector<Notifier> notifiers;
    // Swapped in below as the new hooks_, which must not be null.
    auto hooks = std::make_shared<const HookList>();
    std::vector<QueuedTask> tasks;
    {
        std::lock_guard lock(mutex_);
        cvars.swap(cvars_);
        notifiers.swap(notifiers_);
        hooks.swap(hooks_);
        tasks.swap(tasks_);
        console_.clear();
        sink_ = nullptr;
        equipSink_ = nullptr;
        assignSink_ = nullptr;
        dataDir_.clear();
        lockWait_ = kept_file::Place::kDefaultLockWait;
        match_.reset();
        loadoutAvailable_ = true;
        presets_.clear();
        equipped_.reset();
        equipCount_ = 0;
        presetListReads_ = 0;
        reportedEquippedIndex_.reset();
        strict_ = false;
        gameCallsWhileDrawing_ = 0;
        runCallbackWhenAttached_ = false;
    }
    // Handles may keep these records alive after the reset, so their callbacks are dropped
    // explicitly rather than left to the records' own end.
    for (auto& r : cvars) {
        std::lock_guard lock(r->mutex);
        r->callbacks.reset();
    }
}

void Host::setRunCallbackWhenAttached(bool run) { runCallbackWhenAttached_ = run; }

// The host keeps no pointer to the session: it lives as long as the caller, or a task queued with
// it, holds it. Numbers start at 1.
std::shared_ptr<PluginSession> Host::openSession(const std::string& pluginName)
{
    std::lock_guard lock(mutex_);
    auto s = std::make_shared<PluginSession>();
    s->id = nextSession_++;
    s->pluginName = pluginName;
    return s;
}

// Collects what the session owns under mutex_ and releases it after the lock is gone. The local
// lists end with this function, so call it before the module is unloaded.
void Host::closeSession(const PluginSession& session)
{
    std::vector<std::shared_ptr<CVarRecord>> cvars, othersCvars;
    std::vector<Notifier> notifiers;
    std::shared_ptr<const HookList> hooks;
    std::vector<QueuedTask> tasks;
    {
        std::lock_guard lock(mutex_);
        auto take = [&](auto& from, auto& to) {
            auto mine = [&](const auto& x) { return x.owner == session.id; };
            for (auto& x : from)
                if (mine(x))
                    to.push_back(std::move(x));
            // The owner can still be read from elements moved out above: it is a plain integer,
            // which a move copies.
            from.erase(std::remove_if(from.begin(), from.end(), [&](const auto& x) { return x.owner == session.id; }),
                       from.end());
        };
        // Each variable goes to one of the two lists, since both kinds need their callbacks
        // cleared below, without mutex_.
        for (auto& r : cvars_)
            (r->owner == session.id ? cvars : othersCvars).push_back(r);
        cvars_.erase(std::remove_if(cvars_.begin(), cvars_.end(), [&](auto& r) { return r->owner == session.id; }),
                     cvars_.end());
        take(notifiers_, notifiers);
        take(tasks_, tasks);
        auto kept = std::make_shared<HookList>();
        for (auto& h : *hooks_)
            if (h->owner != session.id)
                kept->push_back(h);
        // Swaps the list instead of editing it, as a raiseEvent on another thread may be walking
        // the old one.
        hooks = std::exchange(hooks_, std::move(kept));
    }
    // The callbacks are the module's code: they go now, while the module is still
    // loaded, those it attached to variables of others included.
    for (auto& r : cvars) {
        std::lock_guard lock(r->mutex);
        r->callbacks.reset();
    }
    for (auto& r : othersCvars)
        r->dropCallbacksOf(session.id);
}

void Host::hookEvent(uint64_t owner, std::string eventName, GameWrapper::EventCallback cb)
{
    std::shared_ptr<const HookList> old; // released outside the lock
    // Declared after `old`, so it is destroyed first: mutex_ is free by the time the old list
    // goes.
    std::lock_guard lock(mutex_);
    auto hooks = std::make_shared<HookList>();
    hooks->reserve(hooks_->size() + 1);
    hooks->assign(hooks_->begin(), hooks_->end());
    hooks->push_back(std::make_shared<const Hook>(Hook{owner, std::move(eventName), std::move(cb)}));
    old = std::exchange(hooks_, std::move(hooks));
}

std::vector<std::string> Host::hookedEvents() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& h : *hooks_)
        out.push_back(h->eventName);
    return out;
}

// Runs the matching hooks in the order they were added. A hook added by one of them is in a newer
// list and first runs at the next event.
void Host::raiseEvent(const std::string& eventName)
{
    std::shared_ptr<const HookList> hooks;
    {
        std::lock_guard lock(mutex_);
        hooks = hooks_;
    }
    for (auto& h : *hooks)
        if (h->eventName == eventName)
            h->callback(eventName);
}

// The task shares its session, which thus stays valid until the task has run or is dropped.
void Host::queueTask(uint64_t owner, GameWrapper::Task task, std::shared_ptr<PluginSession> session)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(QueuedTask{owner, std::move(task), std::move(session)});
}

size_t Host::queuedTasks() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

// With two tasks queued, the first of which queues a third, this runs two and returns 2; the third
// waits for the next step.
size_t Host::runGameStep()
{
    std::vector<QueuedTask> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(tasks_);
    }
    // Runs without mutex_, so other threads can queue tasks meanwhile.
    for (auto& t : due)
        t.task(GameWrapper(t.session));
    return due.size();
}

void Host::setMenu()
{
    std::lock_guard lock(mutex_);
    match_.reset();
}

// Makes a new record and leaves the old one unchanged: a wrapper already given out goes on
// describing the earlier match.
void Host::setMatch(const MatchRecord& match)
{
    std::lock_guard lock(mutex_);
    match_ = std::make_shared<const MatchRecord>(match);
}

// Null means the menu, with no match.
std::shared_ptr<const MatchRecord> Host::currentMatch() const
{
    std::lock_guard lock(mutex_);
    return match_;
}

} // namespace corvex::sdk

using corvex::sdk::Host;

// HookEvent and Execute read the session's id, so a wrapper used for them needs a session; the
// game state calls do without one.
GameWrapper::GameWrapper(std::shared_ptr<corvex::sdk::PluginSession> session) : session_(std::move(session)) {}

void GameWrapper::HookEvent(std::string eventName, EventCallback callback)
{
    auto hostLock = Host::get().enterHost();
    if (callback)
        Host::get().hookEvent(session_->id, std::move(eventName), std::move(callback));
}

// Enters with enterHost, not enterGame, so a page that queues work here is not counted as calling
// the game while drawing.
void GameWrapper::Execute(Task task)
{
    auto hostLock = Host::get().enterHost();
    if (task)
        Host::get().queueTask(session_->id, std::move(task), session_);
}

// True for offline matches alone: an online one gives false here and true from IsInOnlineGame, and
// the menu gives false from both.
bool GameWrapper::IsInGame() const
{
    auto hostLock = Host::get().enterGame();
    auto m = Host::get().currentMatch();
    return m && m->inGame && !m->online;
}

bool GameWrapper::IsInOnlineGame() const
{
    auto hostLock = Host::get().enterGame();
    auto m = Host::get().currentMatch();
    return m && m->inGame && m->online;
}

ServerWrapper GameWrapper::GetCurrentGameState() const
{
    auto hostLock = Host::get().enterGame();
    return ServerWrapper(Host::get().currentMatch());
}

ActorWrapper::ActorWrapper(std::shared_ptr<const corvex::sdk::MatchRecord> match) : match_(std::move(match)) {}

GameSettingPlaylistWrapper::GameSettingPlaylistWrapper(std::shared_ptr<const corvex::sdk::MatchRecord> match)
    : match_(std::move(match))
{
}

// Gives 0 when there is no match.
int GameSettingPlaylistWrapper::GetPlaylistId() const
{
    auto hostLock = Host::get().enterGame();
    return match_ ? match_->playlistId : 0;
}

GameSettingPlaylistWrapper GameEventWrapper::GetPlaylist() const
{
    auto hostLock = Host::get().enterGame();
    return GameSettingPlaylistWrapper(match_);
}

// Gives an empty car both without a match and in a match that has no car.
CarWrapper ServerWrapper::GetGameCar() const
{
    auto hostLock = Host::get().enterGame();
    return (match_ && match_->hasCar) ? CarWrapper(match_) : CarWrapper();
}
