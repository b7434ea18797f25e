// The preset list, the stored selection and the switch, seen from the host:
// PresetStore, the equipped preset and the equip requests the plugin makes.

#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game_events.h"
#include "support/plugin_fixture.h"

namespace rotavo_test {
namespace {

using corvex::sdk::Host;
using Names = std::vector<std::string>;

const Names kFour = {"Alpha", "Bravo", "Charlie", "Delta"};
const Names kFive = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
const Names kTwins = {"Alpha", "Alpha", "Bravo"};

class PresetTest : public PluginTest {
protected:
    // Starts the plugin on this garage; non-empty ticks are then typed at the console.
    void start(const Names& garage, const std::string& ticks = "")
    {
        host().setGarage(garage);
        load();
        if (!ticks.empty())
            console("PresetStore " + ticks);
    }

    // The selection as the plugin stores it: a rebuild with nothing changed writes it out.
    std::string selection()
    {
        raise("listeners");
        return cvar("PresetStore");
    }

    // A value the host keeps for the next start.
    void keep(const std::string& name, const std::string& value)
    {
        std::ofstream out(data_.path() / "config.cfg", std::ios::app | std::ios::binary); // LF on Windows too
        out << name << ' ' << corvex::sdk::quoteWord(value) << '\n';
    }

    std::string kept(const std::string& name)
    {
        auto values = host().readKeptValues();
        auto it = values.find(name);
        return it == values.end() ? "(not kept)" : it->second;
    }

    void wear(int n) { ASSERT_TRUE(host().equipPreset(n)) << "no preset " << n; }
    int worn() { return host().equippedIndex(); }
    int equips() { return int(host().equipCount()); }
};

// --- the rebuild after the player edits the garage ---

struct EditCase {
    const char* name;
    Names garage;
    std::string ticks;
    std::function<void(Host&)> edit;
    const char* event; // the game event that follows the edit
    std::string stored;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class GarageEdit : public PresetTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(GarageEdit, RebuildKeepsFlagsOfNamesThatStay)
{
    const EditCase& c = GetParam();
    start(c.garage, c.ticks);
    c.edit(host());
    raise(c.event);
    EXPECT_EQ(cvar("PresetStore"), c.stored);
    // A second rebuild with nothing changed writes the same text.
    EXPECT_EQ(selection(), c.stored);
}

void noEdit(Host&) {}

const EditCase kEdits[] = {
    {"start_ticks_every_preset", kFour, "", noEdit, "listeners", "1111"},
    {"nothing_changed", kFour, "0101", noEdit, "listeners", "0101"},
    {"added_preset_comes_in_ticked", kFour, "0101", [](Host& h) { h.addPreset("Echo"); }, "listeners", "01011"},
    {"renamed_unticked_preset_comes_back_ticked", kFour, "0111", [](Host& h) { h.renamePreset(0, "Zulu"); }, "rename",
     "1111"},
    {"rename_leaves_other_flags", kFour, "1010", [](Host& h) { h.renamePreset(1, "Zulu"); }, "rename", "1110"},
    {"reorder_moves_each_flag_with_its_name", kFour, "0101", [](Host& h) { h.movePreset(0, 3); }, "listeners", "1010"},
    // Deleting Alpha must not re-tick Echo, which the user had unticked.
    {"delete_first_echo_keeps_its_flag", kFive, "11110", [](Host& h) { h.removePreset(0); }, "listeners", "1110"},
    {"delete_first_keeps_every_flag", kFive, "10101", [](Host& h) { h.removePreset(0); }, "listeners", "0101"},
    {"delete_middle", kFive, "10110", [](Host& h) { h.removePreset(2); }, "listeners", "1010"},
    // Delta vanished and lost its entry, so when it returns it is a new name.
    {"vanished_name_returns_ticked", kFour, "0110",
     [](Host& h) {
         h.removePreset(3);
         h.raiseEvent(corvex::sim::events::kAddListeners);
         h.addPreset("Delta");
     },
     "listeners", "0111"},
    {"duplicates_one_flag_two_digits", kTwins, "", noEdit, "listeners", "111"},
    {"duplicates_unticked_together", kTwins, "001", noEdit, "listeners", "001"},
    {"delete_one_of_duplicates_keeps_shared_flag",
     {"Alpha", "Bravo", "Alpha"},
     "010",
     [](Host& h) { h.removePreset(0); },
     "listeners",
     "10"},
    // An empty list means the garage has not loaded: the stored text is left for it.
    {"emptied_garage_leaves_stored_text", kFour, "0101", [](Host& h) { h.setGarage({}); }, "listeners", "0101"},
};

INSTANTIATE_TEST_SUITE_P(Presets, GarageEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& test) { return std::string(test.param.name); });

// A name that sorts before every ticked one, added or given while the plugin runs:
// it comes in ticked beside the others, and the cycle reaches it.
TEST_F(PresetTest, NewNameSortingFirstJoinsTheSelectionAndCanBePicked)
{
    struct Case {
        const char* name;
        std::function<void(Host&)> edit;
        const char* event;
        std::string stored;
        int picked;
    };
    const Case cases[] = {
        {"added", [](Host& h) { h.addPreset("Aaron"); }, "listeners", "01111", 4},
        {"renamed", [](Host& h) { h.renamePreset(0, "Aaron"); }, "rename", "1111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({"Bravo", "Charlie", "Delta", "Echo"}, "0111");
        console("ChangeMode 1");
        c.edit(host());
        raise(c.event);
        EXPECT_EQ(cvar("PresetStore"), c.stored);
        wear(3);
        console("ChangePreset");
        EXPECT_EQ(worn(), c.picked);
        unload();
    }
}

// --- the stored text typed at the console ---

struct DecodeCase {
    const char* name;
    Names garage;
    std::string before; // the selection first
    std::string text;   // then this text is assigned
    std::string after;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class StoreText : public PresetTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(StoreText, AssignmentAppliesDigitsByPosition)
{
    const DecodeCase& c = GetParam();
    start(c.garage, c.before);
    ASSERT_EQ(selection(), c.before);
    size_t lines = log().size();
    console("PresetStore " + corvex::sdk::quoteWord(c.text));
    // The decoder reports nothing and leaves the text as assigned; only a rebuild rewrites it.
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(cvar("PresetStore"), c.text);
    EXPECT_EQ(selection(), c.after);
}

const Names kThree = {"Alpha", "Bravo", "Charlie"};
const Names kSix = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};

const DecodeCase kTexts[] = {
    // Positions past a short text keep their flags, whatever they were.
    {"short_text_keeps_ticked_rest", kThree, "011", "10", "101"},
    {"short_text_keeps_unticked_rest", kThree, "010", "10", "100"},
    // Decoding stops at the x: Echo and Foxtrot keep their flags.
    {"stops_at_non_digit", kSix, "000010", "1101x1", "110110"},
    {"any_nonzero_digit_ticks", kFour, "0000", "7", "1000"},
    {"digits_written_back_as_one", kFour, "0000", "2093", "1011"},
    {"surplus_ignored", kFour, "0000", "11110000", "1111"},
    {"empty_text_changes_nothing", kFour, "0110", "", "0110"},
    {"leading_non_digit_changes_nothing", kFour, "0110", "x111", "0110"},
    // Both digits land on the one Alpha entry: the later position wins.
    {"duplicates_later_digit_wins_untick", kTwins, "111", "101", "001"},
    {"duplicates_later_digit_wins_tick", kTwins, "001", "011", "111"},
};

INSTANTIATE_TEST_SUITE_P(Presets, StoreText, ::testing::ValuesIn(kTexts),
                         [](const auto& test) { return std::string(test.param.name); });

// --- kept ticks, whether or not the garage has loaded when the plugin starts ---

struct KeptCase {
    const char* name;
    std::string kept;
    Names garage;
    std::string selection;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptTicks : public PresetTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptTicks, GarageThereAtStart)
{
    const KeptCase& c = GetParam();
    keep("PresetStore", c.kept);
    start(c.garage);
    EXPECT_EQ(selection(), c.selection);
}

// The same kept text must give the same selection when the garage loads after the
// plugin, and an AddListeners before that must not lose it.
TEST_P(KeptTicks, GarageArrivesAfterStart)
{
    const KeptCase& c = GetParam();
    keep("PresetStore", c.kept);
    start({});
    EXPECT_EQ(cvar("PresetStore"), c.kept);
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), c.kept);

    host().setGarage(c.garage);
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), c.selection);
    EXPECT_EQ(selection(), c.selection);
}

const KeptCase kKept[] = {
    {"one_digit_each", "0101", kFour, "0101"},
    {"missing_digits_ticked", "01", kFour, "0111"},
    {"nothing_kept", "", kFour, "1111"},
    {"stops_at_non_digit", "0x00", kFour, "0111"},
    {"surplus_ignored", "00000000", kFour, "0000"},
    {"nonzero_digit", "0500", kFour, "0100"},
    {"duplicates_later_digit_wins", "011", kTwins, "111"},
    {"duplicates_later_digit_unticks", "101", kTwins, "001"},
};

INSTANTIATE_TEST_SUITE_P(Presets, KeptTicks, ::testing::ValuesIn(kKept),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PresetTest, UnloadBeforeGarageLoadsKeepsStoredText)
{
    keep("PresetStore", "0101");
    keep("game_count", "2");
    start({});
    unload();
    EXPECT_EQ(kept("PresetStore"), "0101");
    EXPECT_EQ(kept("game_count"), "0");

    // The garage is there at the next start: the ticks apply.
    host().setGarage(kFour);
    load();
    EXPECT_EQ(selection(), "0101");
}

TEST_F(PresetTest, UnloadStoresSelectionAndRestartKeepsIt)
{
    start(kFour, "0112");
    console("game_count 2");
    unload();
    EXPECT_EQ(kept("PresetStore"), "0111");
    EXPECT_EQ(kept("game_count"), "0");

    load();
    EXPECT_EQ(cvar("PresetStore"), "0111");
    EXPECT_EQ(cvar("game_count"), "0");
    EXPECT_EQ(selection(), "0111");
}

// The stored text is positional: presets moved while the plugin was away take the
// digits of the positions they now hold.
TEST_F(PresetTest, KeptDigitsApplyToWhateverSitsAtEachPosition)
{
    start(kFour, "0111");
    unload();
    host().movePreset(0, 3); // Bravo Charlie Delta Alpha
    load();
    EXPECT_EQ(selection(), "0111");
    console("ChangeMode 1");
    wear(0);
    console("ChangePreset");
    EXPECT_EQ(worn(), 1) << "Bravo is now first and unticked, Charlie second and ticked";
}

// --- the loadout save the game may not deliver ---

TEST_F(PresetTest, UnavailableLoadoutSaveAtStart)
{
    keep("PresetStore", "0101");
    host().setGarage(kFour);
    host().setLoadoutSaveAvailable(false);
    load();
    EXPECT_EQ(cvar("PresetStore"), "0101");
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), "0101");
    console("ChangePreset");
    EXPECT_EQ(equips(), 0);
    EXPECT_EQ(worn(), 0);

    host().setLoadoutSaveAvailable(true);
    EXPECT_EQ(selection(), "0101");
    console("ChangeMode 1");
    console("ChangePreset");
    EXPECT_EQ(worn(), 1);
}

TEST_F(PresetTest, LoadoutSaveLostMidSession)
{
    start(kFour, "0110");
    console("game_count 5");
    console("ChangeMode 1");
    host().setLoadoutSaveAvailable(false);
    host().addPreset("Echo");
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), "0110");
    console("ChangePreset");
    EXPECT_EQ(equips(), 0);
    EXPECT_EQ(cvar("game_count"), "5");

    host().setLoadoutSaveAvailable(true);
    console("ChangePreset");
    EXPECT_EQ(worn(), 1);
    EXPECT_EQ(cvar("game_count"), "0");
    EXPECT_EQ(selection(), "01101");
}

// --- the rebuild waits out ready-up and map loads ---

struct GateCase {
    const char* name;
    std::vector<const char*> events;
    bool rebuilds;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class RebuildGate : public PresetTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(RebuildGate, AddedPresetAppearsOnlyWhenOpen)
{
    const GateCase& c = GetParam();
    start(kFour, "0101");
    for (const char* e : c.events)
        raise(e);
    host().addPreset("Echo");
    raise("listeners");
    raise("rename");
    EXPECT_EQ(cvar("PresetStore"), c.rebuilds ? "01011" : "0101");
}

const GateCase kGates[] = {
    {"idle", {}, true},
    {"ready", {"ready"}, false},
    {"map_loading", {"preload"}, false},
    {"map_loaded", {"preload", "postload"}, true},
    {"ready_then_map_loaded", {"ready", "preload", "postload"}, true},
    {"map_loaded_then_ready", {"preload", "postload", "ready"}, false},
    {"ready_and_load_end_without_start", {"ready", "postload"}, false},
};

INSTANTIATE_TEST_SUITE_P(Presets, RebuildGate, ::testing::ValuesIn(kGates),
                         [](const auto& test) { return std::string(test.param.name); });

// --- changePreset ---

struct CycleCase {
    std::string ticks;
    int worn;
    int picked;
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.ticks << " worn " << c.worn; }

class Cycle : public PresetTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(Cycle, TakesNextTickedInGarageOrder)
{
    const CycleCase& c = GetParam();
    start(kFour, c.ticks);
    console("ChangeMode 1");
    console("game_count 5");
    wear(c.worn);
    console("ChangePreset");
    EXPECT_EQ(worn(), c.picked);
    EXPECT_EQ(equips(), 1);
    EXPECT_EQ(cvar("game_count"), "0");
}

INSTANTIATE_TEST_SUITE_P(Presets, Cycle,
                         ::testing::Values(
                             // Alpha and Charlie ticked.
                             CycleCase{"1010", 1, 2}, CycleCase{"1010", 2, 0}, CycleCase{"1010", 3, 0},
                             CycleCase{"1010", 0, 2},
                             // Bravo and Delta ticked.
                             CycleCase{"0101", 0, 1}, CycleCase{"0101", 1, 3}, CycleCase{"0101", 3, 1},
                             CycleCase{"0101", 2, 3},
                             // All ticked.
                             CycleCase{"1111", 3, 0}, CycleCase{"1111", 0, 1}));

TEST_F(PresetTest, ShuffleWithTwoTickedAlwaysGivesTheOther)
{
    start(kFour, "1100");
    console("game_count 5");
    for (int i = 0; i < 100; ++i) {
        int from = i % 2;
        wear(from);
        console("ChangePreset");
        ASSERT_EQ(worn(), 1 - from) << "switch " << i;
        ASSERT_EQ(cvar("game_count"), "0");
        console("game_count 5");
    }
    EXPECT_EQ(equips(), 100);
}

struct ShuffleCase {
    const char* name;
    Names garage;
    std::string ticks;
    int worn;
    std::set<int> picks; // every one of them comes out, nothing else does
};
void PrintTo(const ShuffleCase& c, std::ostream* os) { *os << c.name; }

class Shuffle : public PresetTest, public ::testing::WithParamInterface<ShuffleCase> {};

// The seeds come from the operating system, so the picks vary from run to run;
// 300 switches miss one of three picks with probability below 1e-50.
TEST_P(Shuffle, PicksOnlyAllowedPresetsAndEachOfThem)
{
    const ShuffleCase& c = GetParam();
    start(c.garage, c.ticks);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        wear(c.worn);
        console("ChangePreset");
        ASSERT_TRUE(c.picks.count(worn())) << "picked " << worn();
        seen.insert(worn());
    }
    EXPECT_EQ(seen, c.picks);
    EXPECT_EQ(equips(), 300);
}

const ShuffleCase kShuffles[] = {
    {"worn_unticked_any_ticked", kFour, "1110", 3, {0, 1, 2}},
    {"all_ticked_never_worn", kFour, "1111", 1, {0, 2, 3}},
    // The name Alpha means number 0, so wearing number 0 leaves only Bravo.
    {"duplicates_worn_first_alpha", kTwins, "111", 0, {2}},
    {"duplicates_worn_second_alpha", kTwins, "111", 1, {0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Presets, Shuffle, ::testing::ValuesIn(kShuffles),
                         [](const auto& test) { return std::string(test.param.name); });

// Refusals and the paths with fewer than two ticked presets. Cycle mode, so every
// switch that happens is predictable.
struct GuardCase {
    const char* name;
    std::string ticks;
    std::vector<std::string> setup; // console lines
    std::vector<const char*> events;
    const char* command;
    int worn;
    int picked;
    int equips;
    const char* gameCount;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class Guard : public PresetTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(Guard, ChangePreset)
{
    const GuardCase& c = GetParam();
    start(kFour, c.ticks);
    console("ChangeMode 1");
    console("game_range 100");
    console("game_count 5");
    for (auto& line : c.setup)
        console(line);
    for (const char* e : c.events)
        raise(e);
    wear(c.worn);
    console(c.command);
    EXPECT_EQ(worn(), c.picked);
    EXPECT_EQ(equips(), c.equips);
    EXPECT_EQ(cvar("game_count"), c.gameCount);
}

const GuardCase kGuards[] = {
    {"switches", "1111", {}, {}, "ChangePreset", 0, 1, 1, "0"},
    {"arguments_ignored", "1111", {}, {}, "ChangePreset now please", 0, 1, 1, "0"},
    {"one_ticked_equips_it", "0010", {}, {}, "ChangePreset", 0, 2, 1, "5"},
    {"one_ticked_equips_it_again_when_worn", "0010", {}, {}, "ChangePreset", 2, 2, 1, "5"},
    {"none_ticked", "0000", {}, {}, "ChangePreset", 0, 0, 0, "5"},
    {"disabled", "1111", {"rv_enabled 0"}, {}, "ChangePreset", 0, 0, 0, "5"},
    {"enabled_again", "1111", {"rv_enabled 0", "rv_enabled 1"}, {}, "ChangePreset", 0, 1, 1, "0"},
    {"during_map_load", "1111", {}, {"preload"}, "ChangePreset", 0, 0, 0, "5"},
    {"after_map_load", "1111", {}, {"preload", "postload"}, "ChangePreset", 0, 1, 1, "0"},
    {"ready_does_not_stop_it", "1111", {}, {"ready"}, "ChangePreset", 0, 1, 1, "0"},
    {"lock_still_switches", "1111", {"LockPreset 1"}, {}, "ChangePreset", 0, 1, 1, "0"},
};

INSTANTIATE_TEST_SUITE_P(Presets, Guard, ::testing::ValuesIn(kGuards),
                         [](const auto& test) { return std::string(test.param.name); });

// Guard runs every case on Alpha..Delta; the duplicate garage needs its own start.
TEST_F(PresetTest, DuplicateNames)
{
    struct Case {
        std::string ticks;
        bool cycle;
        int worn;
        int picked;
    };
    const Case cases[] = {
        {"111", true, 0, 1}, // the cycle looks at numbers: number 1 is the second Alpha
        {"111", true, 1, 2},  {"111", true, 2, 0}, {"110", true, 1, 0}, // Alpha alone: always its first number
        {"110", false, 2, 0},
    };
    start(kTwins);
    for (const Case& c : cases) {
        console("PresetStore " + c.ticks);
        console(std::string("ChangeMode ") + (c.cycle ? "1" : "0"));
        wear(c.worn);
        console("ChangePreset");
        EXPECT_EQ(worn(), c.picked) << c.ticks << (c.cycle ? " cycle" : " shuffle") << " from " << c.worn;
    }
}

// --- what the game says no longer matches the list ---

TEST_F(PresetTest, NoEquippedPresetCycleStartsAtFirst)
{
    start(kFour, "0110");
    console("ChangeMode 1");
    host().unequip();
    console("ChangePreset");
    EXPECT_EQ(worn(), 1);
    EXPECT_EQ(cvar("game_count"), "0");
}

// The game reports a worn number it has no preset for, up to the largest int: the
// cycle's next number is the first preset's, without overflowing past INT_MAX.
TEST_F(PresetTest, ReportedWornNumberOutsideListCycleStartsAtFirst)
{
    start(kFour, "0110");
    console("ChangeMode 1");
    for (int reported : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 4, -2}) {
        SCOPED_TRACE(reported);
        wear(3);
        host().setReportedEquippedIndex(reported);
        console("game_count 5");
        console("ChangePreset");
        EXPECT_EQ(worn(), 1);
        EXPECT_EQ(cvar("game_count"), "0");
    }
}

// The game has a fifth preset the list lacks (added without AddListeners), named
// like a ticked one. The cycle runs over the game's numbers, the fifth included: it
// is ticked by its name. From a worn number the game reports outside it, the next is 0.
TEST_F(PresetTest, CycleRunsOverTheGarageWhenTheGameHasMore)
{
    start(kFour, "1010");
    console("ChangeMode 1");
    host().addPreset("Charlie");
    struct Case {
        int worn;
        std::optional<int> reported;
        int picked;
    };
    const Case cases[] = {
        {3, {}, 4}, {4, {}, 0}, {1, {}, 2}, {3, 6, 0}, {3, -1, 0}, {3, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("worn " + std::to_string(c.worn) + " reported " + std::to_string(c.reported.value_or(c.worn)));
        wear(c.worn);
        host().setReportedEquippedIndex(c.reported);
        console("game_count 5");
        console("ChangePreset");
        EXPECT_EQ(worn(), c.picked);
        EXPECT_EQ(cvar("game_count"), "0");
    }
}

TEST_F(PresetTest, NoEquippedPresetShuffleTakesFirstDraw)
{
    start(kFour, "1010");
    for (int i = 0; i < 50; ++i) {
        host().unequip();
        console("ChangePreset");
        ASSERT_TRUE(worn() == 0 || worn() == 2) << "picked " << worn();
    }
    EXPECT_EQ(equips(), 50);
}

// No ticked name is left in the game and nothing is worn: there is nothing valid
// to equip. Two names are ticked, so the switch is spent all the same.
TEST_F(PresetTest, NoEquippedPresetAndNoTickedNameInGame)
{
    start(kFour, "1010");
    console("ChangeMode 1");
    console("game_count 5");
    host().renamePreset(0, "Yankee");
    host().renamePreset(2, "Zulu");
    host().unequip();
    console("ChangePreset");
    EXPECT_EQ(worn(), -1);
    EXPECT_EQ(equips(), 0);
    EXPECT_EQ(cvar("game_count"), "0");
}

// The game has a preset the list does not (added without AddListeners) and wears it.
TEST_F(PresetTest, WornNumberBeyondList)
{
    start(kFour, "1010");
    console("ChangeMode 1");
    host().addPreset("Echo");
    wear(4);
    console("ChangePreset");
    EXPECT_EQ(worn(), 0);

    console("ChangeMode 0");
    for (int i = 0; i < 50; ++i) {
        wear(4);
        console("ChangePreset");
        ASSERT_TRUE(worn() == 0 || worn() == 2) << "picked " << worn();
    }
}

// Delta was deleted in the game and no event told the plugin: number 3 is gone.
struct FewerCase {
    const char* name;
    std::string ticks;
    bool cycle;
    int worn;
    int picked;
    int equips;
    const char* gameCount;
};
void PrintTo(const FewerCase& c, std::ostream* os) { *os << c.name; }

class FewerInGame : public PresetTest, public ::testing::WithParamInterface<FewerCase> {};

TEST_P(FewerInGame, MissingNumberIsNeverEquipped)
{
    const FewerCase& c = GetParam();
    start(kFour, c.ticks);
    console(std::string("ChangeMode ") + (c.cycle ? "1" : "0"));
    console("game_count 5");
    host().removePreset(3);
    wear(c.worn);
    console("ChangePreset");
    EXPECT_EQ(worn(), c.picked);
    EXPECT_EQ(equips(), c.equips);
    EXPECT_EQ(cvar("game_count"), c.gameCount);
}

const FewerCase kFewer[] = {
    {"cycle_skips_missing_number", "1101", true, 1, 0, 1, "0"},
    // Two names are ticked, Bravo the one left in the game: the cycle finds it.
    {"cycle_finds_before_missing", "0101", true, 0, 1, 1, "0"},
    // Alpha, worn, is the one ticked name left: a lap finds no other, so it is put on
    // again; two names are ticked, so the count starts again.
    {"cycle_lap_equips_worn_again", "1001", true, 0, 0, 1, "0"},
    {"shuffle_only_missing_pick", "1001", false, 0, 0, 1, "0"},
};

INSTANTIATE_TEST_SUITE_P(Presets, FewerInGame, ::testing::ValuesIn(kFewer),
                         [](const auto& test) { return std::string(test.param.name); });

// Names changed in the game while the rebuild was refused: the switch reads the
// game's names, and a lap finds no ticked name but the worn Alpha's. It is put on
// again, and as two names are ticked the count starts again.
TEST_F(PresetTest, CycleAfterRenameWithoutRebuild)
{
    start(kFour, "1010");
    console("ChangeMode 1");
    console("game_count 5");
    raise("ready");
    host().renamePreset(2, "Zulu");
    raise("rename"); // refused while ready
    console("ChangePreset");
    EXPECT_EQ(worn(), 0);
    EXPECT_EQ(equips(), 1);
    EXPECT_EQ(cvar("game_count"), "0");
}

// The game renamed Alpha and added two presets, one of them named Alpha, while the
// rebuild was refused; the worn preset sits past the plugin's list. The switch goes
// by the game's names: after Echo comes the new Alpha, ticked by its name.
TEST_F(PresetTest, CycleWithAStaleListAsksTheGameForEachName)
{
    start(kFour, "1010");
    console("ChangeMode 1");
    console("game_count 5");
    raise("ready");
    host().renamePreset(0, "Zulu");
    host().addPreset("Echo");
    host().addPreset("Alpha");
    raise("rename"); // refused while ready
    wear(4);
    console("ChangePreset");
    EXPECT_EQ(worn(), 5); // not Zulu, whose name is not ticked
    EXPECT_EQ(equips(), 1);
    EXPECT_EQ(cvar("game_count"), "0");
}

// The one ticked preset was deleted in the game and no event told the plugin: the
// game has no preset at its number, so nothing is put on and the count stays.
TEST_F(PresetTest, OneTickedPresetGoneFromTheGamePutsNothingOn)
{
    for (bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "cycle" : "shuffle");
        start(kFour, "0001");
        console(std::string("ChangeMode ") + (cycle ? "1" : "0"));
        console("game_count 5");
        host().removePreset(3);
        wear(1);
        console("ChangePreset");
        EXPECT_EQ(worn(), 1);
        EXPECT_EQ(equips(), 0);
        EXPECT_EQ(cvar("game_count"), "5");
        unload();
    }
}

// The garage is Alpha, Bravo, Charlie, with Alpha and Bravo ticked and Bravo worn.
// Alpha is removed in the game with no event, so Charlie now has Bravo's old number:
// the switch must not put Charlie on, unticked. Bravo is the one ticked preset left.
// Likewise when presets move, or a ticked one is added, without an event.
TEST_F(PresetTest, SwitchPutsOnOnlyPresetsTickedInTheGarageAsItIsNow)
{
    const struct {
        const char* name;
        const char* ticks;
        std::function<void(Host&)> edit;
        std::set<std::string> allowed; // the ticked names the game still has
    } table[] = {
        {"first removed", "110", [](Host& h) { h.removePreset(0); }, {"Bravo"}},
        {"ticked moved to the end", "110", [](Host& h) { h.movePreset(0, 2); }, {"Alpha", "Bravo"}},
        {"unticked moved first", "011", [](Host& h) { h.movePreset(2, 0); }, {"Bravo", "Charlie"}},
        {"two moved", "1010", [](Host& h) { h.movePreset(3, 0); }, {"Alpha", "Charlie"}},
    };
    for (bool cycle : {false, true}) {
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.name) + (cycle ? ", cycle" : ", shuffle"));
            start(std::string(row.ticks).size() == 4 ? kFour : Names{"Alpha", "Bravo", "Charlie"}, row.ticks);
            console(std::string("ChangeMode ") + (cycle ? "1" : "0"));
            wear(1);
            row.edit(host());
            for (int i = 0; i < (cycle ? 1 : 40); ++i) {
                const int from = host().equippedIndex();
                console("ChangePreset");
                const std::string put = host().presetNames()[size_t(worn())];
                EXPECT_TRUE(row.allowed.count(put)) << put << " put on from " << from;
            }
            unload();
        }
    }
}

} // namespace
} // namespace rotavo_test
