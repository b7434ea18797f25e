// Random sessions: the six game events, console lines (ChangePreset, settings set
// to any value), game states, garage edits, settings page clicks, queued tasks and
// restarts. After each step the module's values, game_count, the log and the
// equipped preset are checked against what the step may do to them.

#include <climits>
#include <memory>

#include "game_events.h"
#include "headless_page.h"
#include "module_state.h"
#include "selection.h"

namespace {

using namespace rotavo_fuzz;
using namespace rotavo;
namespace events = corvex::sim::events;
using corvex::sdk::Host;

const char* const kSwitchLine = "Preset switch activated!";

struct Snapshot {
    int gameCount;
    std::string gameCountText;
    uint64_t equips;
    int equipped;
    bool enabled, locked, ready, loading, armed;
    int32_t ticks;
    Selection selection;
    std::string store;
    size_t switchLines;
};

// The switch lines the console has shown, counted as they are written: copying
// the console's lines before each step cost more than the step.
size_t switchLinesSeen = 0;

void countSwitchLines(Host& host)
{
    switchLinesSeen = 0;
    host.setConsoleSink([](const std::string& line) { switchLinesSeen += line == kSwitchLine; });
}

// The game's events as the host's strings, made once: a clock update is raised
// thousands of times an input.
const std::string kClockUpdate = events::kClockUpdate;
const std::string kReadyUp = events::kReadyUp;
const std::string kPreLoadMap = events::kPreLoadMap;
const std::string kPostLoadMap = events::kPostLoadMap;
const std::string kAddListeners = events::kAddListeners;
const std::string kRenamePreset = events::kRenamePreset;

// The selection is taken only for the steps whose checks read it.
Snapshot snapshot(FuzzPlugin& p, bool withSelection)
{
    std::string gameCount = p.cvar("game_count");
    return Snapshot{corvex::sdk::textToInt(gameCount),
                    gameCount,
                    p.host().equipCount(),
                    p.host().equippedIndex(),
                    pluginEnabled,
                    presetLocked,
                    serverReady,
                    mapLoading,
                    countArmed,
                    timeTicks,
                    withSelection ? selectionOf(p.rotavo()) : Selection{},
                    p.cvar("PresetStore"),
                    switchLinesSeen};
}

// An equip the plugin asked for: never during a map load, never while switched
// off, and always a ticked preset, by its place in the list or by its name in the
// game, or else the worn preset again when a cycle's lap finds none. A name the
// list did not hold before the step counts when the step's read of the garage
// brought it in ticked; a name the player had unticked never does.
void checkEquips(FuzzPlugin& p, const Snapshot& s)
{
    if (p.host().equipCount() == s.equips)
        return;
    FUZZ_CHECK(!s.loading, "a preset was equipped while a map load was under way");
    FUZZ_CHECK(s.enabled, "a preset was equipped while the plugin was switched off");
    int at = p.host().equippedIndex();
    FUZZ_CHECK(at >= 0, "an equip left nothing worn");
    auto ticked = [&](const std::string& name) {
        auto it = s.selection.flags.find(name);
        return it != s.selection.flags.end() && it->second;
    };
    bool byPlace = size_t(at) < s.selection.names.size() && ticked(s.selection.names[size_t(at)]);
    const std::string name = p.host().presetNames()[size_t(at)];
    bool byName = ticked(name);
    auto broughtInTicked = [&] {
        if (s.selection.flags.count(name))
            return false;
        auto now = selectionOf(p.rotavo()).flags;
        auto it = now.find(name);
        return it != now.end() && it->second;
    };
    FUZZ_CHECK(byPlace || byName || at == s.equipped || broughtInTicked(), "an unticked preset was equipped");
}

// A switch by the command: game_count back to 0 and the counter spent when two or
// more names are ticked (even when the garage left nothing to put on), otherwise
// both as they were.
void checkCommandSwitch(FuzzPlugin& p, const Snapshot& s, int countBefore, bool armedBefore)
{
    size_t tickedNames = 0;
    for (const auto& [name, flag] : s.selection.flags)
        tickedNames += flag ? 1 : 0;
    bool reset = p.cvarInt("game_count") == 0 && !countArmed;
    bool kept = p.cvarInt("game_count") == countBefore && countArmed == armedBefore;
    FUZZ_CHECK(kept || (reset && tickedNames >= 2), "game_count or the counter after a switch");
}

// What a clock update may change, taken before each of a run of up to 130.
struct Clock {
    int gameCount;
    std::string gameCountText;
    bool locked, armed;
    int32_t ticks;
};

Clock clockOf(FuzzPlugin& p)
{
    std::string gameCount = p.cvar("game_count");
    return Clock{corvex::sdk::textToInt(gameCount), std::move(gameCount), presetLocked, countArmed, timeTicks};
}

void checkClockUpdate(FuzzPlugin& p, const Clock& s, bool hooked)
{
    auto match = p.host().currentMatch();
    bool qualifies = false;
    if (hooked && !s.locked && match && match->hasCar) {
        bool online = match->inGame && match->online;
        bool offline = match->inGame && !match->online;
        int id = match->playlistId;
        qualifies = online || (offline && id != 9 && !(id >= 19 && id <= 21));
    }
    int32_t ticks = qualifies && s.ticks < INT32_MAX ? s.ticks + 1 : s.ticks;
    bool counts = qualifies && ticks >= 60 && s.armed;
    FUZZ_CHECK(timeTicks == ticks, "timeTicks after a clock update");
    FUZZ_CHECK(countArmed == (s.armed && !counts), "the counter after a clock update");
    if (counts && s.gameCount < INT_MAX)
        FUZZ_CHECK(p.cvarInt("game_count") == s.gameCount + 1, "a counted match adds one game");
    else
        FUZZ_CHECK(p.cvar("game_count") == s.gameCountText, "game_count moved without a counted match");
}

void checkMapLoadStart(FuzzPlugin& p, const Snapshot& s, bool hooked)
{
    if (!hooked) {
        FUZZ_CHECK(p.cvar("game_count") == s.gameCountText && !mapLoading, "no hooks, yet a map load was seen");
        return;
    }
    bool armed = true;
    int32_t ticks = s.armed ? s.ticks : 0;
    int count = s.locked ? 0 : s.gameCount;
    bool due = count >= p.cvarInt("game_range");
    FUZZ_CHECK(switchLinesSeen == s.switchLines + (due ? 1 : 0), "the switch line");
    if (due)
        checkCommandSwitch(p, s, count, armed);
    else
        FUZZ_CHECK(p.cvarInt("game_count") == count && countArmed == armed, "game_count with no switch due");
    FUZZ_CHECK(timeTicks == ticks, "timeTicks at a map-load start");
    FUZZ_CHECK(!serverReady && mapLoading, "the flags after a map-load start");
}

// Values typed at the console: in range, out of range, negative, not numbers.
std::string settingValue(FuzzedDataProvider& in)
{
    static const char* const values[] = {
        "0",   "1", "2",   "-1",  "-7",  "3",   "25",  "26",    "1000", "2147483647", "2147483648", "-2147483649",
        "1e9", "",  "abc", "0.5", " 7 ", "nan", "inf", "1e400", "0x10", "12abc",      "+4",         "-0"};
    if (in.ConsumeBool())
        return values[in.ConsumeIntegralInRange<size_t>(0, std::size(values) - 1)];
    return in.ConsumeRandomLengthString(12);
}

void setMatch(Host& host, FuzzedDataProvider& in)
{
    static const int playlists[] = {0, 8, 9, 10, 18, 19, 20, 21, 22, -1};
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
        host.setMenu();
        FUZZ_TRACE("state menu");
        return;
    }
    corvex::sdk::MatchRecord match;
    match.online = in.ConsumeBool();
    match.inGame = in.ConsumeIntegralInRange(0, 7) != 0;
    match.hasCar = in.ConsumeIntegralInRange(0, 7) != 0;
    match.playlistId = playlists[in.ConsumeIntegralInRange<size_t>(0, std::size(playlists) - 1)];
    host.setMatch(match);
    FUZZ_TRACE("state match " + std::string(match.online ? "online" : "offline") + " playlist " +
               std::to_string(match.playlistId) + (match.inGame ? "" : " not-in-game") +
               (match.hasCar ? "" : " nocar"));
}

// The font every page of the run draws with, built once: rasterising it again
// for each page cost more than the rest of an input.
ImFontAtlas& sharedFonts()
{
    static ImFontAtlas* fonts = [] {
        auto* atlas = new ImFontAtlas;
        atlas->Build();
        return atlas;
    }();
    return *fonts;
}

void pageStep(FuzzPlugin& p, std::unique_ptr<corvex::sim::HeadlessPage>& page, FuzzedDataProvider& in)
{
    static const char* const labels[] = {"Enable plugin", "Lock Preset", "Shuffle Presets", "Cycle Presets",
                                         "Change Preset", "Check All",   "Uncheck All"};
    if (!page)
        page = std::make_unique<corvex::sim::HeadlessPage>(
            *static_cast<Corvex::Plugin::PluginSettingsWindow*>(&p.rotavo()), &sharedFonts());
    std::string error;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        FUZZ_TRACE("frame");
        page->frame();
        break;
    case 1: {
        std::string label = labels[in.ConsumeIntegralInRange<size_t>(0, std::size(labels) - 1)];
        FUZZ_TRACE("click " + label);
        page->click(label, error);
        break;
    }
    case 2: {
        auto names = p.host().presetNames();
        if (names.empty())
            break;
        std::string label = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
        FUZZ_TRACE("click preset " + corvex::sdk::quoteWord(label));
        page->click(label, error); // a name the page cannot show may not be found
        break;
    }
    default: {
        int value = in.ConsumeIntegralInRange(-5, 40);
        FUZZ_TRACE("slider " + std::to_string(value));
        page->setSlider("Number of Games", value, error);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzPlugin p;
    Host& host = p.host();
    host.setGarage(garage(in, 8));
    FUZZ_TRACE("load");
    countSwitchLines(host);
    p.load();
    bool hooked = !host.hookedEvents().empty();
    std::unique_ptr<corvex::sim::HeadlessPage> page;

    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        int op = in.ConsumeIntegralInRange(0, 13);
        Snapshot s = snapshot(p, op == 2 || op == 6 || (op >= 9 && op <= 11));
        switch (op) {
        case 0: {
            int updates = in.ConsumeIntegralInRange(1, 130);
            FUZZ_TRACE("clock updates " + std::to_string(updates));
            for (int i = 0; i < updates; ++i) {
                Clock one = clockOf(p);
                host.raiseEvent(kClockUpdate);
                checkClockUpdate(p, one, hooked);
            }
            break;
        }
        case 1:
            FUZZ_TRACE("ready-up");
            host.raiseEvent(kReadyUp);
            FUZZ_CHECK(serverReady == (hooked || s.ready), "serverReady after a ready-up");
            break;
        case 2:
            FUZZ_TRACE("map-load start");
            host.raiseEvent(kPreLoadMap);
            checkMapLoadStart(p, s, hooked);
            break;
        case 3:
            FUZZ_TRACE("map-load end");
            host.raiseEvent(kPostLoadMap);
            FUZZ_CHECK(!mapLoading, "mapLoading after a map-load end");
            break;
        case 4:
        case 5:
            FUZZ_TRACE(op == 4 ? "listeners" : "rename");
            host.raiseEvent(op == 4 ? kAddListeners : kRenamePreset);
            break;
        case 6: {
            std::string line = "ChangePreset";
            if (in.ConsumeBool())
                line += " " + corvex::sdk::quoteWord(in.ConsumeRandomLengthString(8));
            FUZZ_TRACE("console " + line);
            host.executeCommand(line, false);
            checkCommandSwitch(p, s, s.gameCount, s.armed);
            break;
        }
        case 7: {
            static const char* const names[] = {"rv_enabled", "LockPreset", "ChangeMode", "game_range", "game_count"};
            std::string name = names[in.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)];
            std::string value = settingValue(in);
            FUZZ_TRACE("console " + name + " " + corvex::sdk::quoteWord(value));
            host.executeCommand(name + " " + corvex::sdk::quoteWord(value), false);
            FUZZ_CHECK(pluginEnabled == corvex::sdk::textToBool(p.cvar("rv_enabled")),
                       "pluginEnabled mirrors rv_enabled");
            FUZZ_CHECK(presetLocked == corvex::sdk::textToBool(p.cvar("LockPreset")),
                       "presetLocked mirrors LockPreset");
            if (name == "game_count")
                FUZZ_CHECK(p.cvar("game_count") == value, "game_count as set");
            break;
        }
        case 8: setMatch(host, in); break;
        case 9:
            if (in.ConsumeIntegralInRange(0, 5) == 0) {
                host.setGarage(garage(in, 12));
                FUZZ_TRACE("new garage");
            } else if (in.ConsumeIntegralInRange(0, 5) == 0) {
                host.setLoadoutSaveAvailable(in.ConsumeBool());
                FUZZ_TRACE(host.loadoutSaveAvailable() ? "loadout save there" : "loadout save gone");
            } else {
                editGarage(host, in);
                FUZZ_TRACE("garage edit");
            }
            FUZZ_CHECK(selectionIs(p.rotavo(), s.selection), "a garage edit reached the plugin unannounced");
            break;
        case 10:
            pageStep(p, page, in);
            FUZZ_CHECK(p.cvar("game_count") == s.gameCountText, "the page changed game_count");
            FUZZ_CHECK(p.cvar("PresetStore") == s.store, "the page wrote PresetStore");
            FUZZ_CHECK(selectionOf(p.rotavo()).names == s.selection.names, "the page changed the list");
            break;
        case 11: {
            FUZZ_TRACE("game step");
            host.runGameStep();
            // Each queued "Change Preset" ran the command once: with two or more names
            // ticked it starts the count again, even with nothing left to put on.
            bool kept = p.cvar("game_count") == s.gameCountText;
            FUZZ_CHECK(kept || p.cvarInt("game_count") == 0, "game_count after the queued tasks");
            break;
        }
        default: {
            FUZZ_TRACE("restart");
            p.unload();
            FUZZ_CHECK(host.queuedTasks() == 0, "a task outlived its plugin's unload");
            p.load();
            // The host's one Dear ImGui context goes on, now drawing the new plugin's page.
            if (page)
                page->setPage(p.rotavo());
            hooked = !host.hookedEvents().empty();
            FUZZ_CHECK(p.cvarInt("game_count") == 0, "game_count after a restart");
            FUZZ_CHECK(!serverReady && !mapLoading && countArmed && timeTicks == 0, "module values after a restart");
            FUZZ_CHECK(pluginEnabled == corvex::sdk::textToBool(p.cvar("rv_enabled")), "kept rv_enabled");
            FUZZ_CHECK(presetLocked == corvex::sdk::textToBool(p.cvar("LockPreset")), "kept LockPreset");
            continue; // a new plugin: nothing of the old one to compare
        }
        }
        // Only a map-load start, the command and the queued tasks switch presets; game_count
        // moves only with them, with a clock update, or when it is set.
        bool switches = op == 2 || op == 6 || op == 11;
        if (!switches)
            FUZZ_CHECK(host.equipCount() == s.equips, "an equip from a step that cannot switch");
        if (!switches && op != 0 && op != 7)
            FUZZ_CHECK(p.cvar("game_count") == s.gameCountText, "game_count moved on a step that cannot move it");
        checkEquips(p, s);
        FUZZ_CHECK(entriesMatchNames(p.rotavo()), "entries and names differ");
    }
    page.reset();
    return 0;
}
