// The drawing pass and the game thread at the same time, as in the real host.
// Built with the tsan preset, ThreadSanitizer checks every access they share:
// the preset list and selection, the mirrored flags, the host's own state.
// With the host in strict mode (its own lock held while the page draws and taken
// by every SDK call) a call into the host under the plugin's lock is a lock-order
// inversion, which ThreadSanitizer reports, or a deadlock, which the watchdog ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "game_events.h"
#include "support/page_fixture.h"

namespace {

using corvex::sim::HeadlessPage;
namespace events = corvex::sim::events;
using rotavo_test::PageTest;

constexpr int kClicks = 300;
// Far above a run under ThreadSanitizer on a busy machine (a few seconds).
constexpr std::chrono::seconds kWatchdogLimit(120);

// Ends the process with a message when the test runs past its limit: a deadlock
// between the two threads would otherwise hang the run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!stopped_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr,
                               "page_stress_test: not finished after %lld s; the drawing pass and the game thread "
                               "are deadlocked\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        stopped_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool done_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

// The parameter plays the host in strict mode.
class PageStress : public PageTest, public ::testing::WithParamInterface<bool> {
protected:
    PageStress() { strictHost_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Hosts, PageStress, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "StrictHost" : "PlainHost"; });

TEST_P(PageStress, DrawingPassBesideTheGameThread)
{
    Watchdog watchdog(kWatchdogLimit);
    const std::vector<std::string> garages[] = {
        {"Alpha", "Bravo", "Charlie", "Delta"},
        {"Delta", "Alpha", "Echo", "Bravo", "Bravo"},
        {"Alpha"},
    };
    host().setGarage(garages[0]);
    load();
    auto* window = plugin().settingsWindow();

    std::atomic<bool> drawing{true};
    std::atomic<int> clicksTaken{0};
    std::thread drawingThread([&] {
        // The names stay in every garage above: a click can find them at any time.
        const char* labels[] = {"Check All",     "Alpha",       "Uncheck All",   "Change Preset",
                                "Enable plugin", "Alpha",       "Cycle Presets", "Shuffle Presets",
                                "Lock Preset",   "Lock Preset", "Check All",     "Enable plugin"};
        HeadlessPage page(*window);
        for (int i = 0; i < kClicks; ++i) {
            std::string error;
            if (page.click(labels[i % std::size(labels)], error))
                ++clicksTaken;
            page.frame();
        }
        drawing = false;
    });

    corvex::sdk::MatchRecord match;
    match.online = true;
    int steps = 0;
    while (drawing) {
        switch (steps++ % 6) {
        case 0: // the game's presets change: the list is rebuilt
            host().setGarage(garages[steps % std::size(garages)]);
            host().raiseEvent(events::kAddListeners);
            break;
        case 1: // a switch on request
            console("ChangePreset");
            break;
        case 2: // a stored selection arrives
            console("PresetStore 1011");
            break;
        case 3: // a match: clock updates, then the next map load may switch
            host().setMatch(match);
            for (int t = 0; t < 70; ++t)
                host().raiseEvent(events::kClockUpdate);
            host().raiseEvent(events::kPreLoadMap);
            host().raiseEvent(events::kPostLoadMap);
            host().setMenu();
            break;
        case 4: // the queued Change Preset tasks
            host().runGameStep();
            break;
        case 5: console("game_range 1"); break;
        }
    }
    drawingThread.join();
    host().runGameStep();

    EXPECT_GT(clicksTaken.load(), kClicks / 2);
    EXPECT_GT(steps, 6);
    // The two structures still agree: one entry for each listed name, no other.
    std::set<std::string> names(rotavo().presetNames.begin(), rotavo().presetNames.end());
    std::set<std::string> keys;
    for (const auto& [name, flag] : rotavo().presetEnabled)
        keys.insert(name);
    EXPECT_EQ(keys, names);
}

} // namespace
