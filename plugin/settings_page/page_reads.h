#pragma once

// The reads of the garage the settings page asks the game thread for. While the
// page is drawn one task is queued: at the game thread's next step after a frame it
// reads the garage, publishes the read and queues itself again. At a step with no
// frame since the last, it reads nothing and ends; the next frame queues another. So
// every frame is answered by a read at the next step, whatever the number of steps
// between frames, and a page no longer drawn costs no read.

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
    // Game thread, as the task starts: true when the page was drawn since the task
    // before, and the task is to read and queue itself again; false when it ends.
    bool taskStarts()
    {
        if (drawnSinceTask_.exchange(false))
            return true;
        queued_ = false;
        return false;
    }
    // The host dropped the task without running it: the next frame queues another.
    void taskLost() { queued_ = false; }

private:
    std::atomic<bool> queued_{false};
    std::atomic<bool> drawnSinceTask_{false};
};

} // namespace rotavo
