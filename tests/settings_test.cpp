// The plugin's settings variables, their callbacks and the ChangePreset command.

#include "support/plugin_state.h"
#include "support/plugin_fixture.h"

namespace {

using rotavo_test::PluginTest;

class Settings : public PluginTest {
protected:
    // The downcast is unchecked, so it relies on the fixture's plugin being a rotavo::Rotavo.
    rotavo::Rotavo& rotavo() { return static_cast<rotavo::Rotavo&>(plugin().plugin()); }
};

// The bounds are compared even when hasMin or hasMax is false, so a row without a bound must still
// hold 0.0f there.
struct Registration {
    const char* name;
    const char* defaultValue;
    const char* description;
    bool hasMin;
    float min;
    bool hasMax;
    float max;
};

TEST_F(Settings, SixVariablesInOrderWithDefaultsAndBounds)
{
    // Row i is checked against the i-th variable the host lists, so the order of the rows is part
    // of the test.
    const Registration table[] = {
        {"rv_enabled", "1", "Enable Rotavo", true, 0.0f, true, 1.0f},
        {"game_range", "3", "Number of games before swapping presets", false, 0.0f, false, 0.0f},
        {"game_count", "0", "Current game count", false, 0.0f, false, 0.0f},
        {"LockPreset", "0", "Lock current preset", true, 0.0f, true, 1.0f},
        {"ChangeMode", "0", "Change mode", true, 0.0f, true, 1.0f},
        {"PresetStore", "", "Stores preset info across sessions.", false, 0.0f, false, 0.0f},
    };
    load();
    auto cvars = host().cvars();
    // This has to stop the test on a mismatch, because the loop runs over the host's count and a
    // seventh variable would read past the table.
    ASSERT_EQ(cvars.size(), std::size(table));
    for (size_t i = 0; i < cvars.size(); ++i) {
        auto& r = *cvars[i].record();
        const auto& want = table[i];
        EXPECT_EQ(r.name, want.name);
        EXPECT_EQ(r.defaultValue, want.defaultValue) << want.name;
        EXPECT_EQ(r.description, want.description) << want.name;
        EXPECT_TRUE(r.searchable) << want.name;
        EXPECT_TRUE(r.saveToCfg) << want.name;
        EXPECT_EQ(r.hasMin, want.hasMin) << want.name;
        EXPECT_EQ(r.min, want.min) << want.name;
        EXPECT_EQ(r.hasMax, want.hasMax) << want.name;
        EXPECT_EQ(r.max, want.max) << want.name;
    }
    auto notifiers = host().notifiers();
    ASSERT_EQ(notifiers.size(), 1u);
    EXPECT_EQ(notifiers[0].name, "ChangePreset");
    EXPECT_EQ(notifiers[0].description, "");
    EXPECT_EQ(notifiers[0].permissions, 0);
}

TEST_F(Settings, EnableFlagDecidesWhetherTheCommandSwitches)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    // The steps share one session, so each expected index builds on the line before. With two
    // presets, both ticked from the start, a switch can only go to the other one: 0 to 1, held at
    // 1 while disabled, then back to 0.
    struct Step {
        const char* line;
        int equipped;
    } steps[] = {
        {"ChangePreset", 1}, {"rv_enabled 0", 1},
        {"ChangePreset", 1}, {"ChangePreset extra words", 1},
        {"rv_enabled 1", 1}, {"ChangePreset extra words", 0},
    };
    for (auto& step : steps) {
        console(step.line);
        EXPECT_EQ(host().equippedIndex(), step.equipped) << step.line;
    }
}

TEST_F(Settings, LockFlagStopsTheCountButNotTheCommand)
{
    host().setGarage({"Alpha", "Bravo"});
    host().setMatch({.online = true});
    load();
    console("LockPreset 1");
    raise("tick", 100);
    EXPECT_EQ(cvarInt("game_count"), 0);
    console("ChangePreset");
    EXPECT_EQ(host().equippedIndex(), 1);
    console("LockPreset 0");
    raise("tick", 60);
    EXPECT_EQ(cvarInt("game_count"), 0) << "counted after a switch, before the next map load";
    // A switch holds the count until a map load has begun and ended. The same tick call that left
    // the count at 0 above now brings it to 1.
    raise("preload");
    raise("postload");
    raise("tick", 60);
    EXPECT_EQ(cvarInt("game_count"), 1);
}

TEST_F(Settings, SettingTheStoreRereadsTheSelectionAtOnce)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("PresetStore 010");
    // The map is read directly because the variable would show the typed text even if its callback
    // did nothing. No event is raised in between, so only the assignment can have changed the
    // flags.
    EXPECT_EQ(selectionEntries(rotavo()),
              (std::map<std::string, bool>{{"Alpha", false}, {"Bravo", true}, {"Charlie", false}}));
    EXPECT_EQ(cvar("PresetStore"), "010");
}

TEST_F(Settings, ChangeModeActsAtTheNextSwitchOnly)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("PresetStore 111");
    console("ChangeMode 1");
    // Counting equip requests also catches a switch that puts the worn preset on again, which the
    // index would hide.
    EXPECT_EQ(host().equipCount(), 0u) << "changing the mode switched";
    console("ChangePreset");
    // From preset 0 the cycle must give 1 and then 2, while a shuffle over three ticked presets
    // would give that pair only about one time in four.
    EXPECT_EQ(host().equippedIndex(), 1);
    console("ChangePreset");
    EXPECT_EQ(host().equippedIndex(), 2);
}

TEST_F(Settings, KeptDisabledStateReachesTheFlagAfterStart)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    console("rv_enabled 0");
    restart();
    EXPECT_EQ(cvar("rv_enabled"), "0");
    // The text of the variable alone does not show that the plugin's flag followed it, so a
    // refused command is the proof. Nothing switched before the restart either, so the expected
    // count is zero.
    console("ChangePreset");
    EXPECT_EQ(host().equipCount(), 0u);
    // Hooks were registered at start, when the flag still held its start value.
    EXPECT_EQ(host().hookedEvents().size(), 6u);
}

} // namespace
