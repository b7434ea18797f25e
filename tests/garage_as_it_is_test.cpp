// Presets moved, removed or renamed in the game raise no event, or one the plugin
// must hold back during a match. The switch, the page's next-preset line and the
// kept ticks still go by the garage as it is, each read for the decision.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;
using Names = std::vector<std::string>;

class GarageAsItIs : public PageTest {
protected:
    void start(const Names& garage, const std::string& ticks, bool cycle)
    {
        host().setGarage(garage);
        load();
        console("PresetStore " + ticks);
        console(std::string("ChangeMode ") + (cycle ? "1" : "0"));
    }
    std::string wornName() { return host().presetNames().at(size_t(host().equippedIndex())); }
    // The selection as the plugin stores it: a rebuild with nothing changed writes it out.
    std::string stored()
    {
        raise("listeners");
        return cvar("PresetStore");
    }
    std::string nextLine()
    {
        page().frame();
        for (const auto& line : lines())
            if (line.rfind("Next preset", 0) == 0)
                return line;
        return {};
    }
};

TEST_F(GarageAsItIs, CycleTakesTheNextTickedPresetOfTheGarageAsItIsNow)
{
    start({"Alpha", "Bravo", "Charlie", "Delta"}, "1011", true);
    ASSERT_TRUE(host().movePreset(3, 1)); // Alpha Delta Bravo Charlie
    ASSERT_TRUE(host().movePreset(3, 2)); // Alpha Delta Charlie Bravo
    console("ChangePreset");
    EXPECT_EQ(wornName(), "Delta");
}

TEST_F(GarageAsItIs, OneTickedNameBorneTwicePutsOnTheFirstOfTheGarage)
{
    for (bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "cycle" : "shuffle");
        start({"Bravo", "Alpha", "Charlie", "Alpha"}, "0101", cycle);
        ASSERT_TRUE(host().movePreset(1, 0)); // Alpha Bravo Charlie Alpha
        ASSERT_TRUE(host().movePreset(3, 1)); // Alpha Alpha Bravo Charlie
        ASSERT_TRUE(host().equipPreset(2));
        console("ChangePreset");
        EXPECT_EQ(host().equippedIndex(), 0);
        unload();
    }
}

// The shuffle draws uniformly among the ticked presets other than the worn one,
// wherever the garage has moved them. 600 switches over two or three candidates: a
// fair draw gives each more than its least here, five standard deviations and more
// below its mean, while a draw that favours one leaves another far below it.
TEST_F(GarageAsItIs, ShuffleSpreadsEvenlyOverTheOtherTickedPresets)
{
    const struct {
        const char* name;
        Names garage;
        std::string ticks;
        bool movesWornBehindTheNext; // before each switch, the list as the garage was
        const char* worn;
        std::map<std::string, int> band; // the least each candidate must come out
    } table[] = {
        {"three ticked, an unticked one worn",
         {"Alpha", "Bravo", "Charlie", "Delta"},
         "1110",
         false,
         "Delta",
         {{"Alpha", 140}, {"Bravo", 140}, {"Charlie", 140}}},
        {"the worn one moved behind the next",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         true,
         "Alpha",
         {{"Bravo", 220}, {"Charlie", 220}}},
    };
    constexpr int kSwitches = 600;
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        start(row.garage, row.ticks, false);
        std::map<std::string, int> counts;
        for (int i = 0; i < kSwitches; ++i) {
            if (row.movesWornBehindTheNext) {
                host().setGarage(row.garage);
                raise("listeners");
                ASSERT_TRUE(host().movePreset(0, 1)); // no event
            }
            const Names garage = host().presetNames();
            ASSERT_TRUE(host().equipPreset(int(std::find(garage.begin(), garage.end(), row.worn) - garage.begin())));
            console("ChangePreset");
            ++counts[wornName()];
        }
        int total = 0;
        for (const auto& [name, least] : row.band) {
            EXPECT_GE(counts[name], least) << name;
            total += counts[name];
        }
        EXPECT_EQ(total, kSwitches) << "a preset outside the candidates came out";
        unload();
    }
}

// Kept ticks belong to names: a preset deleted in the game while the plugin runs, with
// no event, shifts no other preset's tick across a restart.
TEST_F(GarageAsItIs, KeptTicksFollowTheNamesAcrossARestart)
{
    start({"Alpha", "Bravo", "Charlie"}, "101", false);
    ASSERT_TRUE(host().removePreset(0));
    restart();
    EXPECT_EQ(stored(), "01");
}

// A moment in which the game reports no presets, as while a profile reloads, takes no
// tick the player made on the page since the selection was last stored.
TEST_F(GarageAsItIs, AGarageEmptyForAMomentKeepsThePagesTicks)
{
    start({"Alpha", "Bravo", "Charlie"}, "111", false);
    page().frame();
    click("Bravo");
    host().setGarage({});
    raise("listeners");
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), "101");
}

// The page's line names what the switch would put on, from the latest read of the
// garage. A change the plugin hears of (an event, even one whose rebuild is held
// back) is read at once; one it cannot hear of (a removal, a preset put on by hand,
// the host's interface built anew) shows one step after the next frame.
TEST_F(GarageAsItIs, NextPresetLineFollowsTheGarageAsItIsNow)
{
    const struct {
        const char* name;
        std::function<void()> change; // made with the page drawn before it
        bool heard;                   // the plugin is told of the change
        const char* line;             // once the game thread has read again
    } table[] = {
        {"a preset removed while the page is drawn", [this] { host().removePreset(1); }, false, "Next preset: Charlie"},
        {"a preset renamed during a match, its rebuild held back",
         [this] {
             raise("ready");
             host().renamePreset(1, "Yankee");
             raise("rename");
         },
         true, "Next preset: Charlie"},
        {"a preset put on by hand while the host built its interface anew",
         [this] {
             page_.reset();
             host().equipPreset(2);
         },
         false, "Next preset: Delta"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        start({"Alpha", "Bravo", "Charlie", "Delta"}, "1111", true);
        page().frame();
        host().runGameStep();
        ASSERT_EQ(nextLine(), "Next preset: Bravo");
        row.change();
        if (row.heard) {
            EXPECT_EQ(nextLine(), row.line) << "the read of the change, at once";
        }
        host().runGameStep();
        EXPECT_EQ(nextLine(), row.line);
        // And the switch does what the line said.
        console("ChangePreset");
        EXPECT_EQ("Next preset: " + wornName(), row.line);
        page_.reset();
        unload();
    }
}

// The read a garage event brings is the page's at once, before the page has read the
// garage itself: a preset put on by hand before the event shows in the first frame.
TEST_F(GarageAsItIs, AGarageEventsReadIsThePagesFirst)
{
    start({"Alpha", "Bravo", "Charlie"}, "111", true);
    host().equipPreset(2);
    host().renamePreset(0, "Zulu");
    raise("rename");
    EXPECT_EQ(nextLine(), "Next preset: Zulu");
    EXPECT_THAT(lines(), testing::Contains("Wearing: Charlie"));
}

// The page's read of the garage changes nothing: a preset missing from the garage
// for a step while the page is drawn keeps its untick, as it does with no page.
TEST_F(GarageAsItIs, ThePagesReadLeavesTheListAndTheStoredTextAlone)
{
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "page drawn" : "no page");
        start({"Alpha", "Bravo", "Charlie"}, "110", false);
        if (drawn)
            page().frame();
        const auto writes = countWrites("PresetStore");
        host().removePreset(2); // no event
        host().runGameStep();
        if (drawn)
            page().frame();
        host().addPreset("Charlie"); // its event comes later
        host().runGameStep();
        EXPECT_EQ(*writes, 0);
        EXPECT_EQ(listedNames(rotavo()), (Names{"Alpha", "Bravo", "Charlie"}));
        EXPECT_EQ(stored(), "110");
        page_.reset();
        unload();
    }
}

// A selection made on the page reaches PresetStore at unload when the game reports
// no presets then: the list's own.
TEST_F(GarageAsItIs, ASelectionMadeOnThePageIsStoredWhenTheGarageReadsEmptyAtUnload)
{
    start({"Alpha", "Bravo", "Charlie"}, "111", false);
    page().frame();
    click("Bravo");
    host().setGarage({});
    unload();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "101");
}

} // namespace
