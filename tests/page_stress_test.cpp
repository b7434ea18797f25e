// The drawing pass and the game thread at the same time, as in the real host.
// Built with the tsan preset, ThreadSanitizer checks every access they share:
// the preset list and selection, the mirrored flags, the host's own state.
// With the host in strict mode (its own lock held while the page draws and taken
// by every SDK call) a call into the host under the plugin's lock is a lock-order
// inversion, which ThreadSanitizer reports, or a deadlock, which the watchdog ends.

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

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
            if (i % 7 == 0)
                page.reopen(); // the game thread then reads the garage for it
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
        case 1: // presets moved with no event, then a switch on request, which reads them
            host().movePreset(0, host().presetCount() - 1);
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
    const std::vector<std::string> list = listedNames(rotavo());
    std::set<std::string> names(list.begin(), list.end());
    std::set<std::string> keys;
    for (const auto& [name, flag] : selectionEntries(rotavo()))
        keys.insert(name);
    EXPECT_EQ(keys, names);
}

// Cycle mode with several presets ticked: the drawing pass ticks and unticks boxes and
// presses Check All while the game thread switches, each switch checking its pick
// against the game's name for it and the selection whether that name is ticked.
TEST_P(PageStress, CycleBesideClicksOnTheTicks)
{
    Watchdog watchdog(kWatchdogLimit);
    std::vector<std::string> garage;
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"})
        garage.push_back(name);
    host().setGarage(garage);
    load();
    console("ChangeMode 1");
    console("PresetStore 10000001"); // Alpha and Hotel: long laps between them
    auto* window = plugin().settingsWindow();

    std::atomic<bool> drawing{true};
    std::atomic<int> clicksTaken{0};
    std::thread drawingThread([&] {
        const char* labels[] = {"Bravo", "Check All", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Bravo"};
        HeadlessPage page(*window);
        for (int i = 0; i < kClicks; ++i) {
            std::string error;
            if (page.click(labels[i % std::size(labels)], error))
                ++clicksTaken;
        }
        drawing = false;
    });

    const uint64_t equipsBefore = host().equipCount();
    int switches = 0;
    while (drawing) {
        host().equipPreset(switches % int(garage.size()));
        console("ChangePreset");
        ++switches;
    }
    drawingThread.join();

    EXPECT_GT(clicksTaken.load(), kClicks / 2);
    EXPECT_GT(host().equipCount(), equipsBefore);
    EXPECT_EQ(listedNames(rotavo()), garage);
}

// The list as a frame showed it under the filter box: the names of its lines, or
// nothing when the frame had no filter box.
struct ShownList {
    std::string filter;
    std::string count;
    std::vector<std::string> names;
};

std::optional<ShownList> shownList(const std::vector<std::string>& lines)
{
    ShownList out;
    const std::string boxEnd = " } Filter (?)";
    auto box = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= boxEnd.size() + 2 && line.rfind("{ ", 0) == 0 &&
            line.compare(line.size() - boxEnd.size(), boxEnd.size(), boxEnd) == 0;
    });
    auto count = std::find(lines.begin(), lines.end(), "Select the checkboxes to enable presets!");
    if (box == lines.end() || count == lines.end() || count + 1 == lines.end())
        return std::nullopt;
    out.count = *(count + 1);
    out.filter = box->substr(2, box->size() - 2 - boxEnd.size());
    if (out.filter == "e.g. -test,blue") // the hint an empty box shows
        out.filter.clear();
    auto it = box + 1;
    if (it != lines.end() && it->find(" shown") != std::string::npos)
        ++it; // how many the filter shows
    for (; it != lines.end() && it->rfind("[ Check Shown ]", 0) != 0; ++it)
        out.names.push_back(it->size() > 4 && (*it)[0] == '[' ? it->substr(4) : *it);
    return out;
}

// A filter typed in while the game rebuilds the list: every frame shows the passing
// names of one whole garage, never a name the list no longer holds, and counts
// that same garage's presets.
TEST_P(PageStress, FilterTypedWhileTheGameRebuildsTheList)
{
    Watchdog watchdog(kWatchdogLimit);
    const std::vector<std::string> garagesList[] = {
        {"Alpha", "Bravo", "Charlie", "Alpine", "Delta"},
        {"Echo", "Alpha", "Foxtrot", "Alpha", "Golf", "Hotel", "Alpaca"},
        {"Bravo"},
        {},
    };
    const char* filters[] = {"al", "-al", "o,e", "zzz", ""};
    // What each garage shows under each filter, worked out with the host's own filter.
    // (filter, shown names joined) -> the garages that show them
    std::map<std::pair<std::string, std::string>, std::vector<size_t>> garagesShowing;
    for (const char* text : filters) {
        ImGuiTextFilter filter(text);
        for (size_t k = 0; k < std::size(garagesList); ++k) {
            std::string shown;
            for (const auto& name : garagesList[k])
                if (filter.PassFilter(name.c_str()))
                    shown += name + "\n";
            if (shown.empty() && *text)
                shown = "No preset matches the filter\n";
            garagesShowing[{text, shown}].push_back(k);
        }
    }

    host().setGarage(garagesList[0]);
    load();
    auto* window = plugin().settingsWindow();

    std::atomic<bool> drawing{true};
    std::atomic<int> framesChecked{0}, typed{0};
    std::thread drawingThread([&] {
        HeadlessPage page(*window);
        for (int i = 0; i < kClicks / 2; ++i) {
            // The page's lines move as the warning comes and goes: like a player's, a
            // click can miss the box, and the box keeps the text it had.
            std::string error;
            if (page.type("Filter", filters[i % std::size(filters)], error))
                ++typed;
            if (i % 3 == 0)
                page.click(i % 2 ? "Check Shown" : "Uncheck Shown", error); // absent with no filter
            page.frame();
            auto shown = shownList(page.last().lines);
            if (!shown) {
                ADD_FAILURE() << "no filter box on the page";
                break;
            }
            const std::string& text = shown->filter;
            std::string joined;
            for (const auto& name : shown->names)
                joined += name + "\n";
            auto garages = garagesShowing.find({text, joined});
            if (garages == garagesShowing.end()) {
                ADD_FAILURE() << "under \"" << text << "\" the list shows names of no one garage:\n" << joined;
                continue;
            }
            // The count is that of a garage the list can be.
            bool countFits = false;
            for (size_t k : garages->second)
                countFits = countFits ||
                    shown->count.find(fmt::format(" of {} presets ticked", garagesList[k].size())) != std::string::npos;
            EXPECT_TRUE(countFits) << "under \"" << text << "\": " << shown->count << " beside\n" << joined;
            ++framesChecked;
        }
        drawing = false;
    });

    int steps = 0;
    while (drawing) {
        switch (steps++ % 3) {
        case 0: // the game's presets change: the list is rebuilt
            host().setGarage(garagesList[steps % std::size(garagesList)]);
            host().raiseEvent(events::kAddListeners);
            break;
        case 1: console("PresetStore 1011"); break;
        case 2: host().runGameStep(); break;
        }
    }
    drawingThread.join();

    EXPECT_EQ(framesChecked.load(), kClicks / 2);
    // Clicks into the box miss while the game moves the lines under them; how
    // often is up to the scheduler, so only a tenth of the tries must land.
    EXPECT_GT(typed.load(), kClicks / 20);
    EXPECT_GT(steps, 3);
}

} // namespace
