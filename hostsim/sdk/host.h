#pragma once

// The stand-in host's own state and controls: what corvex-sim and the tests
// use to play the game, the console and the garage around a loaded plugin.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvex/cvar_manager_wrapper.h"
#include "corvex/export.h"
#include "corvex/game_wrapper.h"
#include "kept_values_text.h"
#include "records.h"
#include "text.h"

namespace corvex::sdk {

namespace kept_file {
class Place;
}

class CORVEX_SDK_API Host {
public:
    static Host& get();

    // Forgets everything: cvars, registrations, console, game, garage, data folder.
    void reset();

    // --- strict mode ---
    // Plays a host that guards its own state with one lock: the drawing pass holds
    // it while it calls RenderSettings, every SDK entry point takes it (recursively),
    // and what an entry point calls back (change callbacks, console commands) runs
    // under it. Hooks and Execute tasks are called by the game's own loop, outside it.
    // A plugin that calls the SDK while holding a lock its page also takes deadlocks
    // here as it would in such a host. Off until set; reset() turns it off.
    void setStrict(bool strict);
    bool strict() const { return strict_; }
    // The host's big lock, held for the caller's scope in strict mode; otherwise
    // a lock that holds nothing.
    std::unique_lock<std::recursive_mutex> enterHost();
    // Game calls are safe on the game thread only. Each enters here: as enterHost,
    // and counted when made from a drawing pass, which races the game in a real host.
    std::unique_lock<std::recursive_mutex> enterGame();
    uint64_t gameCallsWhileDrawing() const { return gameCallsWhileDrawing_; }
    // Marks the calling thread as drawing a plugin's page for its scope.
    struct CORVEX_SDK_API DrawingPass {
        DrawingPass();
        ~DrawingPass();
        DrawingPass(const DrawingPass&) = delete;
        DrawingPass& operator=(const DrawingPass&) = delete;
        bool outer;
    };
    // The number GetIndex reports for the equipped preset instead of its own, as a
    // game with a broken record might (nullopt: the true number).
    void setReportedEquippedIndex(std::optional<int> index);
    std::optional<int> reportedEquippedIndex() const;

    // Plays a host that runs a change callback once as it is attached, with the
    // variable's value then: a plugin's callback can run before its onLoad returns.
    // Off until set; reset() turns it off.
    void setRunCallbackWhenAttached(bool run);
    bool runCallbackWhenAttached() const { return runCallbackWhenAttached_; }

    // --- plugin sessions ---
    std::shared_ptr<PluginSession> openSession(const std::string& pluginName);
    // Drops every registration, cvar and queued task of the session.
    void closeSession(const PluginSession& session);

    // --- console ---
    void executeCommand(const std::string& line, bool echo);
    void log(const std::string& text);
    // Every line the console has received, oldest first.
    std::vector<std::string> consoleLines() const;
    // Called with each console line as it arrives (corvex-sim prints them).
    void setConsoleSink(std::function<void(const std::string&)> sink);
    // Called with the number and name of each preset a plugin has the game equip.
    void setEquipSink(std::function<void(int index, const std::string& name)> sink);

    // Called with a settings variable's name and new value as it is assigned, before
    // its change callbacks run: a test acts there as another thread of a real host
    // could, between a plugin's write and the callback it runs.
    void setAssignSink(std::function<void(const std::string& name, const std::string& value)> sink);
    std::function<void(const std::string&, const std::string&)> assignSink() const;

    // --- settings variables ---
    CVarWrapper registerCvar(uint64_t owner, std::string name, std::string defaultValue, std::string description,
                             bool searchable, bool hasMin, float min, bool hasMax, float max, bool saveToCfg);
    CVarWrapper findCvar(const std::string& name) const;
    // Forgets one variable as if it had never been registered (tests take one away).
    void removeCvar(const std::string& name);
    std::vector<CVarWrapper> cvars() const; // in registration order
    void registerNotifier(uint64_t owner, const std::string& name, CVarManagerWrapper::NotifierCallback cb,
                          const std::string& description, unsigned char permissions);
    bool hasNotifier(const std::string& name) const;
    struct NotifierInfo {
        std::string name;
        std::string description;
        unsigned char permissions;
    };
    std::vector<NotifierInfo> notifiers() const;

    // --- kept values ---
    void setDataDir(const std::filesystem::path& dir);
    std::filesystem::path keptValuesPath() const;
    // How long a save waits for another process's lock on the file before it
    // fails; ten seconds until set, and again after reset().
    void setLockWait(std::chrono::milliseconds wait);
    std::chrono::milliseconds lockWait() const;
    // The kept values file's values, for callers that only look: a file that
    // cannot be read throws.
    KeptValues readKeptValues(bool warn = true);
    // Assigns each of the session's variables its kept value, in registration order.
    // A file that cannot be read is reported on the console and marks the session,
    // whose values then never replace it.
    void assignKeptValues(PluginSession& session);
    // Stores the session's variables in the kept values file: under a lock between
    // writers, into the file as it is then, the lines of the variables the session
    // changed written anew and those the file lacks appended; every other line
    // stays. A variable counts as changed when its value differs from what the
    // session last read from the file or wrote to it (for a bounded one, as a
    // number). Nothing changed takes no lock and writes nothing. Replaced atomically
    // and durably, in its place (the file its links lead to) with its mode and
    // owner. Returns false with `error` saying why nothing was saved; a save whose
    // flush to the disk could not be confirmed is done, with a warning.
    bool storeKeptValues(PluginSession& session, std::string& error);

    // --- game thread ---
    void hookEvent(uint64_t owner, std::string eventName, GameWrapper::EventCallback cb);
    std::vector<std::string> hookedEvents() const; // in hook order
    void raiseEvent(const std::string& eventName);
    void queueTask(uint64_t owner, GameWrapper::Task task, std::shared_ptr<PluginSession> session);
    size_t queuedTasks() const;
    // One step of the game thread: runs the tasks queued before it began.
    size_t runGameStep();

    // --- game state ---
    void setMenu();
    void setMatch(const MatchRecord& match);
    std::shared_ptr<const MatchRecord> currentMatch() const;

    // --- garage ---
    void setLoadoutSaveAvailable(bool available);
    bool loadoutSaveAvailable() const;
    void setGarage(const std::vector<std::string>& names); // first preset equipped
    void addPreset(const std::string& name);
    bool removePreset(int index);
    bool movePreset(int from, int to);
    bool renamePreset(int index, const std::string& name);
    bool equipPreset(int index); // the player's own choice
    void unequip();              // the game reports no equipped preset, as before a profile loads
    std::vector<std::string> presetNames() const;
    int equippedIndex() const;   // -1 when nothing is equipped
    uint64_t equipCount() const; // how many times a plugin asked to equip a preset
    // How many times a plugin asked for the garage's list of presets (GetPresets).
    uint64_t presetListReads() const;

    // Used by the SDK's handles.
    void countPresetListRead();
    int presetCount() const;
    std::shared_ptr<PresetRecord> presetAt(int index) const;
    int indexOf(const std::shared_ptr<PresetRecord>& preset) const;
    std::shared_ptr<PresetRecord> equippedPreset() const;
    void equip(const std::shared_ptr<PresetRecord>& preset);
    std::string presetName(const PresetRecord& preset) const;
    std::shared_ptr<GarageRecord> garage() const;

private:
    Host();
    struct Notifier {
        uint64_t owner;
        std::string name;
        CVarManagerWrapper::NotifierCallback callback;
        std::string description;
        unsigned char permissions;
    };
    struct Hook {
        uint64_t owner;
        std::string eventName;
        GameWrapper::EventCallback callback;
    };
    struct QueuedTask {
        uint64_t owner;
        GameWrapper::Task task;
        std::shared_ptr<PluginSession> session;
    };

    void emit(const std::string& line);
    // Reads the kept values file; malformed lines are skipped, with a warning on
    // the console when `warn` is set (the first 20, then a count of the rest). No
    // file is no values. Returns false with `error` (the path and the system's
    // reason) when the file exists but cannot be read, is no text (a NUL byte,
    // UTF-16) or another user could change it or the way to it.
    bool readKeptValues(kept_file::Place& place, KeptValues& values, std::string& error, bool warn);
    std::shared_ptr<CVarRecord> findRecord(const std::string& name) const;

    mutable std::recursive_mutex mutex_;
    // Strict mode's lock: never taken while mutex_ is held, so the two cannot cross.
    std::recursive_mutex hostLock_;
    std::atomic<bool> strict_{false};
    std::atomic<uint64_t> gameCallsWhileDrawing_{0};
    std::atomic<bool> runCallbackWhenAttached_{false};
    std::optional<int> reportedEquippedIndex_;
    uint64_t nextSession_ = 1;
    std::vector<std::string> console_;
    std::function<void(const std::string&)> sink_;
    std::function<void(int, const std::string&)> equipSink_;
    std::function<void(const std::string&, const std::string&)> assignSink_;
    std::vector<std::shared_ptr<CVarRecord>> cvars_;
    std::vector<Notifier> notifiers_;
    // Replaced, never changed in place: raiseEvent takes the current list without
    // copying it and calls the hooks outside the lock. A new list shares the hooks
    // of the old one: a plugin's load adds several, one list each.
    using HookList = std::vector<std::shared_ptr<const Hook>>;
    std::shared_ptr<const HookList> hooks_;
    std::vector<QueuedTask> tasks_;
    std::filesystem::path dataDir_;
    std::chrono::milliseconds lockWait_;
    std::shared_ptr<const MatchRecord> match_;
    bool loadoutAvailable_ = true;
    std::shared_ptr<GarageRecord> garage_;
    std::vector<std::shared_ptr<PresetRecord>> presets_;
    std::shared_ptr<PresetRecord> equipped_;
    uint64_t equipCount_ = 0;
    std::atomic<uint64_t> presetListReads_{0};
};

} // namespace corvex::sdk
