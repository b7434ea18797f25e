// The drawing pass and the game thread at the same time, as in the real host.
// Built with the tsan preset, ThreadSanitizer checks every access they share:
// the preset list and selection, the mirrored flags, the host's own state.

#include <atomic>
#include <set>
#include <thread>

#include "game_events.h"
#include "support/page_fixture.h"

namespace {

using corvex::sim::HeadlessPage;
namespace events = corvex::sim::events;
using rotavo_test::PageTest;

class PageStress : public PageTest {};

constexpr int kClicks = 300;

TEST_F(PageStress, DrawingPassBesideTheGameThread)
{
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
        const char* labels[] = {"Check All", "Alpha",         "Uncheck All",     "Change Preset", "Enable plugin",
                                "Alpha",     "Cycle Presets", "Shuffle Presets", "Lock Preset",   "Lock Preset",
                                "Check All", "Enable plugin"};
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
        case 5:
            console("game_range 1");
            break;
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
