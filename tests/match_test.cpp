// Match tracking as event sequences: each step is a corvex-sim line, followed by
// what the host shows afterwards.

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../plugin/match/match_clock.h"
#include "game_events.h"
#include "script.h"
#include "support/plugin_fixture.h"

namespace rotavo_test {
namespace {

const char* const kSwitchLine = "Preset switch activated!";

struct Step {
    std::string line;
    int gameCount;
    int equipped;
    int switchLines; // "Preset switch activated!" so far
    int equips;      // equip requests so far
};

struct Sequence {
    const char* name;
    std::vector<std::string> setup; // console lines after the start
    std::vector<Step> steps;
};
void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class MatchTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        sim_.out = &out_;
    }

    // Alpha..Delta with Alpha worn, every preset ticked, cycle mode so each switch is
    // predictable, game_range left at its default of 3.
    void start()
    {
        host().setGarage({"Alpha", "Bravo", "Charlie", "Delta"});
        load();
        console("ChangeMode 1");
    }

    void run(const std::string& line)
    {
        std::string error;
        ASSERT_TRUE(corvex::sim::runLine(sim_, line, error)) << line << ": " << error;
    }

    void play(const Sequence& s)
    {
        start();
        for (auto& line : s.setup)
            console(line);
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            run(step.line);
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.line);
            EXPECT_EQ(cvarInt("game_count"), step.gameCount);
            EXPECT_EQ(host().equippedIndex(), step.equipped);
            EXPECT_EQ(logCount(kSwitchLine), step.switchLines);
            EXPECT_EQ(int(host().equipCount()), step.equips);
        }
    }

    corvex::sim::SimContext sim_;
    std::ostringstream out_;
};

class MatchSequence : public MatchTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(MatchSequence, StateAfterEachStep) { play(GetParam()); }

const Sequence kSequences[] = {
    {"typical_season",
     {},
     {
         {"event preload", 0, 0, 0, 0},      {"event postload", 0, 0, 0, 0},     {"event ready", 0, 0, 0, 0},
         {"state match online", 0, 0, 0, 0}, {"event tick 59", 0, 0, 0, 0},      {"event tick", 1, 0, 0, 0},
         {"event tick 200", 1, 0, 0, 0},                                    // spent until the next map load
         {"state menu", 1, 0, 0, 0},         {"event preload", 1, 0, 0, 0}, // re-armed; 1 < 3
         {"event postload", 1, 0, 0, 0},     {"state match online", 1, 0, 0, 0}, {"event tick 60", 2, 0, 0, 0},
         {"event preload", 2, 0, 0, 0},      {"event postload", 2, 0, 0, 0},     {"event tick 60", 3, 0, 0, 0},
         {"event preload", 0, 1, 1, 1},                                     // 3 >= 3: the line, then Bravo
         {"event postload", 0, 1, 1, 1},     {"event tick 60", 0, 1, 1, 1}, // the switch spent the counter
         {"event preload", 0, 1, 1, 1},      {"event postload", 0, 1, 1, 1},     {"event tick 60", 1, 1, 1, 1},
     }},
    {"forty_updates_carry_over_a_map_load",
     {},
     {
         {"state match online", 0, 0, 0, 0},
         {"event tick 40", 0, 0, 0, 0},
         {"event preload", 0, 0, 0, 0},
         {"event postload", 0, 0, 0, 0},
         {"event tick 19", 0, 0, 0, 0},
         {"event tick", 1, 0, 0, 0},
     }},
    {"whole_matches",
     {},
     {
         {"match online ticks 40", 0, 0, 0, 0},
         {"match offline playlist 22 ticks 20", 1, 0, 0, 0},
         {"match offline playlist 9", 1, 0, 0, 0},
         {"match online playlist 9", 2, 0, 0, 0},
         {"match online", 3, 0, 0, 0},
         {"match online ticks 0", 0, 1, 1, 1},
     }},
    {"long_match_counted_once",
     {},
     {
         {"match online ticks 1000", 1, 0, 0, 0},
         {"match online ticks 5000", 2, 0, 0, 0},
         {"match online ticks 60", 3, 0, 0, 0},
         {"match online ticks 1000", 0, 1, 1, 1}, // switched at its map load, then spent
         {"match online ticks 60", 1, 1, 1, 1},
     }},
    {"lock_stops_count_and_zeroes_it",
     {},
     {
         {"state match online", 0, 0, 0, 0},
         {"event tick 30", 0, 0, 0, 0},
         {"console LockPreset 1", 0, 0, 0, 0},
         {"event tick 100", 0, 0, 0, 0}, // the counter stands still at 30
         {"console game_count 2", 2, 0, 0, 0},
         {"event preload", 0, 0, 0, 0},
         {"event postload", 0, 0, 0, 0},
         {"console game_count 5", 5, 0, 0, 0},
         {"event preload", 0, 0, 0, 0}, // zeroed before the comparison: no switch
         {"event postload", 0, 0, 0, 0},
         {"console LockPreset 0", 0, 0, 0, 0},
         {"event tick 29", 0, 0, 0, 0},
         {"event tick", 1, 0, 0, 0},
         {"console ChangePreset", 0, 1, 0, 1}, // the command still switches
     }},
    {"lock_with_game_range_zero_switches_each_map_load",
     {"LockPreset 1", "game_range 0"},
     {
         {"event preload", 0, 1, 1, 1},
         {"event postload", 0, 1, 1, 1},
         {"event preload", 0, 2, 2, 2},
     }},
    {"lock_with_game_range_one_never_switches",
     {"LockPreset 1", "game_range 1", "game_count 5"},
     {
         {"event preload", 0, 0, 0, 0}, // the count goes to 0 first: 0 is short of 1
         {"event postload", 0, 0, 0, 0},
         {"event preload", 0, 0, 0, 0},
     }},
    {"game_range_zero",
     {"game_range 0"},
     {
         {"event preload", 0, 1, 1, 1}, // the very first map load
         {"event postload", 0, 1, 1, 1},
         {"event preload", 0, 2, 2, 2},
         {"event postload", 0, 2, 2, 2},
         {"state match online", 0, 2, 2, 2},
         {"event tick 100", 0, 2, 2, 2}, // spent by the switch
         {"match online", 0, 3, 3, 3},
     }},
    {"game_range_negative",
     {"game_range -1"},
     {
         {"event preload", 0, 1, 1, 1},
         {"event postload", 0, 1, 1, 1},
         {"match offline", 0, 2, 2, 2},
     }},
    {"game_count_above_game_range",
     {"game_range 5", "game_count 7"},
     {
         {"event preload", 0, 1, 1, 1},
     }},
    {"two_map_load_starts_without_end",
     {"game_range 1"},
     {
         {"event preload", 0, 0, 0, 0},
         {"state match online", 0, 0, 0, 0},
         {"event tick 60", 1, 0, 0, 0},
         {"event preload", 1, 0, 1, 0}, // still loading: the line, then a refusal
         {"event postload", 1, 0, 1, 0},
         {"event preload", 0, 1, 2, 1}, // tried again
     }},
    {"one_ticked_equipped_every_map_load",
     {"PresetStore 0010", "game_range 1", "game_count 1"},
     {
         {"event preload", 1, 2, 1, 1},
         {"event postload", 1, 2, 1, 1},
         {"event preload", 1, 2, 2, 2}, // worn already: equipped again
         {"event postload", 1, 2, 2, 2},
         {"state match online", 1, 2, 2, 2},
         {"event tick 60", 2, 2, 2, 2}, // the counter stayed armed
     }},
    {"none_ticked",
     {"PresetStore 0000", "game_range 1", "game_count 1"},
     {
         {"event preload", 1, 0, 1, 0},
         {"event postload", 1, 0, 1, 0},
         {"event preload", 1, 0, 2, 0},
     }},
    {"disabled_later_counts_but_never_switches",
     {"game_range 1", "rv_enabled 0"},
     {
         {"match online", 1, 0, 0, 0},
         {"match online", 2, 0, 1, 0},
         {"match offline", 3, 0, 2, 0},
         {"console rv_enabled 1", 3, 0, 2, 0},
         {"event preload", 0, 1, 3, 1},
     }},
    {"change_preset_mid_match",
     {"game_count 2"},
     {
         {"event preload", 2, 0, 0, 0},
         {"event postload", 2, 0, 0, 0},
         {"state match online", 2, 0, 0, 0},
         {"event tick 30", 2, 0, 0, 0},
         {"console ChangePreset", 0, 1, 0, 1},
         {"event tick 100", 0, 1, 0, 1}, // spent by the switch
         {"event preload", 0, 1, 0, 1},
         {"event postload", 0, 1, 0, 1},
         {"event tick 59", 0, 1, 0, 1}, // re-armed at 0, not at 30
         {"event tick", 1, 1, 0, 1},
     }},
    // A preset added after a ready-up joins the list only at the next rebuild that
    // comes between a finished map load and the next ready-up.
    {"garage_edit_waits_for_rebuild",
     {"game_range 0", "PresetStore 0110"},
     {
         {"match online", 0, 1, 1, 1},
         {"match online", 0, 2, 2, 2},
         {"add Echo", 0, 2, 2, 2}, // refused: ready since the last map load
         {"match online", 0, 1, 3, 3},
         {"event preload", 0, 2, 4, 4},
         {"event postload", 0, 2, 4, 4},
         {"event listeners", 0, 2, 4, 4}, // Echo comes in ticked
         {"match online", 0, 4, 5, 5},
         {"match online", 0, 1, 6, 6},
     }},
    // The largest count a variable holds: a counted match leaves it there, and the
    // next map load still switches.
    {"count_at_int_max",
     {"game_count 2147483647"},
     {
         {"state match online", 2147483647, 0, 0, 0},
         {"event tick 60", 2147483647, 0, 0, 0},
         {"event preload", 0, 1, 1, 1},
     }},
};

INSTANTIATE_TEST_SUITE_P(Match, MatchSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& test) { return std::string(test.param.name); });

// Which clock updates count. 59 updates in the state under test, then one online
// update: the game is counted at once only if the 59 counted, and otherwise after
// 59 more.
struct QualifyCase {
    const char* name;
    const char* state;
    bool counts;
};
void PrintTo(const QualifyCase& c, std::ostream* os) { *os << c.name; }

class Qualifying : public MatchTest, public ::testing::WithParamInterface<QualifyCase> {};

TEST_P(Qualifying, UpdatesCountOnlyWhenQualifying)
{
    const QualifyCase& c = GetParam();
    start();
    run(c.state);
    run("event tick 59");
    EXPECT_EQ(cvarInt("game_count"), 0);
    run("state match online");
    run("event tick");
    EXPECT_EQ(cvarInt("game_count"), c.counts ? 1 : 0);
    run("event tick 59");
    EXPECT_EQ(cvarInt("game_count"), 1) << "exactly one game per arming";
}

const QualifyCase kQualifying[] = {
    {"offline_8", "state match offline playlist 8", true},
    {"offline_9", "state match offline playlist 9", false},
    {"offline_18", "state match offline playlist 18", true},
    {"offline_19", "state match offline playlist 19", false},
    {"offline_20", "state match offline playlist 20", false},
    {"offline_21", "state match offline playlist 21", false},
    {"offline_22", "state match offline playlist 22", true},
    {"online_8", "state match online playlist 8", true},
    {"online_9", "state match online playlist 9", true},
    {"online_19", "state match online playlist 19", true},
    {"online_20", "state match online playlist 20", true},
    {"online_21", "state match online playlist 21", true},
    {"online_22", "state match online playlist 22", true},
    // IsInGame and IsInOnlineGame both false.
    {"neither_in_game_nor_online", "state match replay playlist 8", false},
    {"online_no_car", "state match online nocar", false},
    {"offline_no_car", "state match offline playlist 8 nocar", false},
    {"no_game_state", "state menu", false},
};

INSTANTIATE_TEST_SUITE_P(Match, Qualifying, ::testing::ValuesIn(kQualifying),
                         [](const auto& test) { return std::string(test.param.name); });

// A match left running long enough reaches the largest count: it stays there rather
// than overflow to a negative count, which would keep the match from ever counting.
TEST(MatchClock, CountStopsAtItsLargestValue)
{
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t before, after;
    } table[] = {{0, 1}, {59, 60}, {60, 61}, {most - 1, most}, {most, most}};
    for (const auto& row : table)
        EXPECT_EQ(rotavo::ticksAfterUpdate(row.before), row.after) << row.before;
}

TEST_F(MatchTest, HooksTheSixEventsInOrder)
{
    start();
    namespace ev = corvex::sim::events;
    EXPECT_EQ(host().hookedEvents(),
              (std::vector<std::string>{ev::kClockUpdate, ev::kReadyUp, ev::kPreLoadMap, ev::kPostLoadMap,
                                        ev::kAddListeners, ev::kRenamePreset}));
}

// rv_enabled already off when onLoad reaches its hooks: a host that runs a change
// callback as it is attached, on a variable that already holds 0.
TEST_F(MatchTest, DisabledAtStartHooksNothingForGood)
{
    host().setGarage({"Alpha", "Bravo", "Charlie", "Delta"});
    host().registerCvar(0, "rv_enabled", "0", "", true, true, 0.0f, true, 1.0f, true);
    host().setRunCallbackWhenAttached(true);
    load();
    console("ChangeMode 1");
    console("game_range 0");
    EXPECT_TRUE(host().hookedEvents().empty());

    console("rv_enabled 1");
    EXPECT_TRUE(host().hookedEvents().empty()) << "switching on later adds no hook";
    for (int i = 0; i < 3; ++i)
        run("match online");
    EXPECT_EQ(cvarInt("game_count"), 0);
    EXPECT_EQ(logCount(kSwitchLine), 0);
    EXPECT_EQ(host().equipCount(), 0u);

    // No map load is ever seen as under way, so the command switches.
    run("event preload");
    console("ChangePreset");
    EXPECT_EQ(host().equippedIndex(), 1);
    // The variable is not the plugin's: the plugin's callback on it goes before the module.
    host().removeCvar("rv_enabled");
}

} // namespace
} // namespace rotavo_test
