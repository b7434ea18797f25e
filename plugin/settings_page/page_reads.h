#pragma once

// The reads of the garage the settings page asks the game thread for. While the
// page is drawn one task is always queued: each time the game thread runs it, it
// reads the garage and queues itself again, so the page's read is at most one game
// step old. The page stands behind a read only while that holds: once the page has
// not been drawn for a few steps the task stops, and from the next step on a read
// may be old, so the page waits for a new one. So does a read older than a change
// the game announced, or than the host's Dear ImGui context.

#include <cstdint>
#include <mutex>

#include "../presets/garage_read.h"

namespace rotavo {

class PageReads {
public:
    // Drawing pass, in every frame: true when no task is queued, and the caller must
    // queue one.
    bool drawn();
    // Game thread, as the task starts: true when it is to read; false when the page
    // has not been drawn for a while, and the task ends.
    bool taskStarts();
    // Game thread: the task's read, kept for the page; the task is queued again.
    void taskRead(GarageRead& read);
    // The host dropped the task without running it, or would not take it.
    void taskLost();
    // The read may be older than the garage or the page: wait for the next one.
    void forget();

    // Used under the lock, which `use` holds: the read, its version (raised when it
    // differs from the one before), and whether the page may stand behind it.
    template <typename Use> decltype(auto) withRead(Use&& use)
    {
        std::lock_guard lock(mutex_);
        return use(static_cast<const GarageRead&>(read_), version_, standing_);
    }

private:
    // Steps in a row the game thread may take without a frame of the page before the
    // task stops: a host whose game thread runs faster than it draws stays covered.
    static constexpr int kStepsWithoutAFrame = 3;

    std::mutex mutex_;
    GarageRead read_;
    uint64_t version_ = 0;
    bool standing_ = false;
    bool queued_ = false;
    bool drawnSinceTask_ = false;
    int stepsWithoutAFrame_ = 0;
};

} // namespace rotavo
