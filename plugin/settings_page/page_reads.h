#pragma once

// The reads of the garage the settings page asks the game thread for. While the
// page is drawn one task is always queued: each time the game thread runs it, it
// reads the garage and queues itself again, so the page's read is at most one game
// step old. Once the page has not been drawn for a few steps the task stops, and
// from the next step on its read may be old: the page then waits for a new one.

#include <atomic>

namespace rotavo {

class PageReads {
public:
    // Drawing pass, in every frame: true when no task is queued, and the caller must
    // queue one.
    bool drawn()
    {
        drawnSinceTask_ = true;
        return !queued_.exchange(true);
    }
    // Game thread, as the task starts: true when it is to read and queue itself
    // again; false when the page has not been drawn for a while, and it ends.
    bool taskStarts();
    // The host dropped the task without running it: the next frame queues another.
    void taskLost() { queued_ = false; }

private:
    // Steps in a row the game thread may take after a frame of the page before the
    // task stops: a host whose game thread runs faster than it draws stays covered.
    static constexpr int kStepsWithoutAFrame = 3;

    std::atomic<bool> queued_{false};
    std::atomic<bool> drawnSinceTask_{false};
    int stepsWithoutAFrame_ = 0; // game thread only
};

} // namespace rotavo
