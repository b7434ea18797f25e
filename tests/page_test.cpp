// The settings page as the host's drawing pass shows it and a user works it.

#include <algorithm>
#include <cfloat>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <gmock/gmock.h>

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

const std::vector<std::string> kTopOfPage = {
    "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.",
    "[x] Enable plugin",
    "[ ] Lock Preset",
    "(x) Shuffle Presets ( ) Cycle Presets",
    "[ Change Preset ]",
    "{ 3 } Number of Games",
    "0 of 3 matches",
    "--------------------------------",
    "Select the checkboxes to enable presets!",
};

std::vector<std::string> firstLines(size_t n) { return {kTopOfPage.begin(), kTopOfPage.begin() + n}; }

TEST_F(PageTest, DrawsEveryStepInOrderInTheHostsWindow)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    openPage();

    std::vector<std::string> want = kTopOfPage;
    want.insert(want.begin() + 7,
                {"Wearing: Alpha", "Next preset: one of 2 at random", "3 more matches until a switch is due"});
    want.insert(want.end(),
                {"3 of 3 presets ticked", "{ e.g. -test,blue } Filter (?)", "3 of 3 shown", "[x] Alpha", "[x] Bravo",
                 "[x] Charlie", "[ Check Shown ] [ Uncheck Shown ]", "[ Check All ] [ Uncheck All ]",
                 std::string("Rotavo ") + plugin().descriptor().versionText});
    EXPECT_EQ(lines(), want);
    EXPECT_FALSE(page().last().tooltip);
    ASSERT_NE(page().pageWindow(), nullptr);
    EXPECT_STREQ(page().pageWindow()->Name, "Rotavo");
    EXPECT_EQ(plugin().settingsWindow()->GetMenuTitle(), "Rotavo");
}

TEST_F(PageTest, MissingVariableEndsThePageAtItsStep)
{
    const struct {
        const char* missing;
        size_t linesShown;
    } table[] = {
        {"rv_enabled", 1},
        {"LockPreset", 2},
        {"ChangeMode", 3},
        {"game_range", 5}, // the mode choice and "Change Preset" come before the slider
    };
    host().setGarage({"Alpha"});
    for (const auto& row : table) {
        load();
        host().removeCvar(row.missing);
        page().frame();
        EXPECT_EQ(lines(), firstLines(row.linesShown)) << row.missing << " missing";
        EXPECT_EQ(page().presetMenuWindow(), nullptr) << row.missing << " missing";
        unloadPlugin();
    }
}

TEST_F(PageTest, ModeChoiceFollowsItsTable)
{
    const struct {
        int read;
        const char* click; // nullptr: no click in the frame
        bool shuffleShown;
        bool cycleShown;
        int written;
    } table[] = {
        {0, nullptr, true, false, 0},
        {1, nullptr, false, true, 1},
        {1, "Shuffle Presets", false, false, 0},
        {0, "Cycle Presets", true, false, 1},
        {0, "Shuffle Presets", true, false, 0},
        {1, "Cycle Presets", false, true, 1},
    };
    host().setGarage({"Alpha", "Bravo"});
    load();
    ImRect shuffle = locate("Shuffle Presets");
    ImRect cycle = locate("Cycle Presets");

    for (const auto& row : table) {
        std::string name = std::to_string(row.read) + (row.click ? std::string(", click ") + row.click : ", no click");
        console("ChangeMode " + std::to_string(row.read));
        page().frame();
        auto writes = countWrites("ChangeMode");
        int before = frameCount();
        if (row.click)
            click(row.click);
        else
            page().frame();
        // What the frame of the click drew, and what it wrote.
        EXPECT_EQ(page().markDrawnIn(shuffle), row.shuffleShown) << name;
        EXPECT_EQ(page().markDrawnIn(cycle), row.cycleShown) << name;
        EXPECT_EQ(cvarInt("ChangeMode"), row.written) << name;
        EXPECT_EQ(*writes, frameCount() - before) << name << ": ChangeMode is written in every frame";

        // From the next frame on, the choice shown follows the value written.
        page().frame();
        EXPECT_EQ(page().markDrawnIn(shuffle), row.written == 0) << name;
        EXPECT_EQ(page().markDrawnIn(cycle), row.written == 1) << name;
    }
}

TEST_F(PageTest, SwitchesWriteTheirVariableInTheFrameOfTheClick)
{
    const struct {
        const char* label;
        const char* variable;
        const char* after;
        const char* shown;
    } table[] = {
        {"Enable plugin", "rv_enabled", "0", "[ ] Enable plugin"},
        {"Enable plugin", "rv_enabled", "1", "[x] Enable plugin"},
        {"Lock Preset", "LockPreset", "1", "[x] Lock Preset"},
        {"Lock Preset", "LockPreset", "0", "[ ] Lock Preset"},
    };
    host().setGarage({"Alpha"});
    load();
    for (const auto& row : table) {
        click(row.label);
        EXPECT_EQ(cvar(row.variable), row.after) << row.label;
        page().frame();
        EXPECT_THAT(lines(), testing::Contains(row.shown));
    }
    // Switched off and locked, every widget is still there and works.
    console("rv_enabled 0");
    console("LockPreset 1");
    click("Cycle Presets");
    EXPECT_EQ(cvar("ChangeMode"), "1");
    click("Alpha");
    page().frame();
    EXPECT_THAT(lines(), testing::Contains("[ ] Alpha"));
}

// The widgets' tooltips, and the filter's help marker, whose usage is long enough to
// wrap (the capture holds a wrapped text as one line).
TEST_F(PageTest, WidgetsAndTheHelpMarkerCarryTheirTooltips)
{
    const struct {
        const char* label;
        const char* tooltip; // nullptr: none
    } table[] = {
        {"Enable plugin", "Enables the plugin."},
        {"Lock Preset", "Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)"},
        {"Shuffle Presets", "Shuffles presets randomly."},
        {"Cycle Presets", "Cycles through presets in garage order."},
        {"Change Preset", "Based on above switch, shuffles randomly OR changes to next enabled preset."},
        {"Number of Games", nullptr},
        {"Filter", nullptr},
        {"(?)",
         "Shows only the presets whose names hold what you type, in any case. Commas mean \"or\": blue,red "
         "shows the names holding blue or red. A leading - leaves names out: -test hides the names holding "
         "test. A name goes by the first of them it holds, so -test,blue shows the names holding blue but "
         "not test."},
        {"Alpha", nullptr},
        {"Check All", nullptr},
        {"Uncheck All", nullptr},
    };
    host().setGarage({"Alpha"});
    load();
    for (const auto& row : table) {
        hover(row.label);
        const auto& shown = page().last().tooltip;
        if (row.tooltip)
            EXPECT_EQ(shown, std::optional<std::string>(row.tooltip)) << row.label;
        else
            EXPECT_FALSE(shown) << row.label << " shows \"" << shown.value_or("") << "\"";
    }
    // A click leaves the mouse off the page: the next frame shows no tooltip.
    click("Enable plugin");
    page().frame();
    EXPECT_FALSE(page().last().tooltip);
}

TEST_F(PageTest, EqualNamesShareOneEntry)
{
    host().setGarage({"Alpha", "Bravo", "Alpha"});
    load();
    page().frame();
    auto before = lines();
    EXPECT_EQ(std::count(before.begin(), before.end(), "[x] Alpha"), 2);

    auto storeWrites = countWrites("PresetStore");
    click("Alpha");
    page().frame();
    auto shown = lines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "[ ] Alpha"), 2);
    EXPECT_EQ(selectionEntries(rotavo()), (std::map<std::string, bool>{{"Alpha", false}, {"Bravo", true}}));

    // The page keeps the selection in memory; PresetStore gets it at unload.
    EXPECT_EQ(*storeWrites, 0);
    EXPECT_EQ(cvar("PresetStore"), "111");
    unloadPlugin();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "010");
}

// The lines of the preset list in the last capture: those between the filter box and
// the buttons under the list.
std::vector<std::string> listLines(const std::vector<std::string>& shown)
{
    // From under the filter's row and its count of shown names down to the buttons.
    auto filter = std::find_if(shown.begin(), shown.end(),
                               [](const std::string& l) { return l.find("} Filter") != std::string::npos; });
    auto buttons = std::find(filter, shown.end(), "[ Check Shown ] [ Uncheck Shown ]");
    return filter == shown.end() || filter + 1 == shown.end() ? std::vector<std::string>{}
                                                              : std::vector<std::string>(filter + 2, buttons);
}

// Where line k of the preset list sits on screen, from the region's layout alone:
// lines one frame high with item spacing from the top of its content, the box first,
// the name where a check box puts its label.
struct LineOnScreen {
    ImVec2 box, name;
};
LineOnScreen lineOnScreen(ImGuiWindow* region, size_t k)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame = ImGui::GetFrameHeight();
    const float top =
        region->Pos.y + region->WindowPadding.y - region->Scroll.y + float(k) * (frame + style.ItemSpacing.y);
    const float left = region->Pos.x + region->WindowPadding.x;
    return {ImVec2(left + frame * 0.5f, top + frame * 0.5f),
            ImVec2(left + frame + style.ItemInnerSpacing.x + 3.0f, top + frame * 0.5f)};
}

// Each line answers a click on its box and on its name, and shows the whole name,
// whatever Dear ImGui would make of it as a label. Equal names share one tick: each
// of their lines shows it and writes it.
TEST_F(PageTest, EveryPresetLineAnswersItsOwnClicks)
{
    const struct {
        std::vector<std::string> garage;
        size_t clicked;                 // the line clicked, on its box and then on its name
        std::vector<std::string> shown; // the list's lines before any click
        std::vector<std::string> after; // after the click on the box
        const char* kept;               // PresetStore after the click on the box
    } table[] = {
        {{"Alpha", "Bravo", "Alpha"},
         2,
         {"[x] Alpha", "[x] Bravo", "[x] Alpha"},
         {"[ ] Alpha", "[x] Bravo", "[ ] Alpha"},
         "010"},
        {{"Alpha", "Bravo", "Alpha"},
         0,
         {"[x] Alpha", "[x] Bravo", "[x] Alpha"},
         {"[ ] Alpha", "[x] Bravo", "[ ] Alpha"},
         "010"},
        {{"", ""}, 1, {"[x]", "[x]"}, {"[ ]", "[ ]"}, "00"},
        {{"", "##"}, 1, {"[x]", "[x] ##"}, {"[x]", "[ ] ##"}, "10"},
        {{"##", ""}, 1, {"[x] ##", "[x]"}, {"[x] ##", "[ ]"}, "10"},
        {{"Road###1", "Dirt###1"}, 1, {"[x] Road###1", "[x] Dirt###1"}, {"[x] Road###1", "[ ] Dirt###1"}, "10"},
        {{"Alpha##2", "Alpha"}, 0, {"[x] Alpha##2", "[x] Alpha"}, {"[ ] Alpha##2", "[x] Alpha"}, "01"},
        {{"Alpha", "Alpha##2"}, 1, {"[x] Alpha", "[x] Alpha##2"}, {"[x] Alpha", "[ ] Alpha##2"}, "10"},
    };
    for (const auto& row : table) {
        const std::string name = "line " + std::to_string(row.clicked) + " of " + testing::PrintToString(row.garage);
        host().setGarage(row.garage);
        load();
        console("PresetStore " + std::string(row.garage.size(), '1')); // not what the row before kept
        page().frame();
        page().frame();
        EXPECT_EQ(listLines(lines()), row.shown) << name;
        // Where the line is now: a warning above the list moves it.
        auto at = [&] {
            ImGui::SetCurrentContext(page().context());
            return lineOnScreen(page().presetMenuWindow(), row.clicked);
        };

        page().clickAt(at().box);
        page().frame();
        EXPECT_EQ(listLines(lines()), row.after) << name << ", its box clicked";
        if (!row.garage[row.clicked].empty()) {
            page().clickAt(at().name); // ticks it again
            page().frame();
            EXPECT_EQ(listLines(lines()), row.shown) << name << ", its name clicked";
            page().clickAt(at().name);
        }
        unloadPlugin();
        EXPECT_EQ(host().readKeptValues()["PresetStore"], row.kept) << name;
    }
}

// A name cut off at the list's edge shows whole in a tooltip while its line is
// hovered, on its box or on its name; a name that fits, up to the last pixel the list
// shows, has none.
TEST_F(PageTest, NameCutOffAtTheListsEdgeShowsWholeInATooltip)
{
    host().setGarage({"Alpha"});
    load();
    ImRect alpha = locateText("Alpha");
    ImGui::SetCurrentContext(page().context());
    const float room = page().presetMenuWindow()->InnerClipRect.Max.x - alpha.Min.x;
    const int fitting = int(room / ImGui::CalcTextSize("M").x);
    ASSERT_GT(fitting, 20);
    unloadPlugin();

    const std::string fits(size_t(fitting), 'M');
    const std::string cut = std::string(size_t(fitting), 'M') + "W";
    const std::string longName = "Bravo " + std::string(300, 'x') + " with ## and ### in it";
    const struct {
        std::string name;
        bool shownInATooltip;
    } table[] = {{fits, false}, {cut, true}, {longName, true}, {"Alpha", false}};
    host().setGarage({"Alpha", fits, cut, longName});
    load();
    for (const auto& row : table) {
        const std::string name = row.name.substr(0, 12) + "... of " + std::to_string(row.name.size());
        const auto want = row.shownInATooltip ? std::optional<std::string>(row.name) : std::nullopt;
        hover(row.name); // over its box
        EXPECT_EQ(page().last().tooltip, want) << name << ", its box hovered";
        ImRect text = locateText(row.name);
        page().hoverAt(ImVec2(text.Min.x + 3.0f, text.GetCenter().y));
        EXPECT_EQ(page().last().tooltip, want) << name << ", its name hovered";
    }
    page().hoverAt(ImVec2(-FLT_MAX, -FLT_MAX));
    EXPECT_FALSE(page().last().tooltip);
}

// The host keeps one Dear ImGui context while a plugin is loaded again: the same
// page then draws, and takes clicks for, the new instance.
// A tick the page makes while the game thread stores the selection, between that
// write and the change callback it runs, as the drawing thread of a real host may:
// the callback, given the text encoded before the tick, does not take it back.
TEST_F(PageTest, ATickMadeWhileTheSelectionIsStoredIsKept)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    page().frame();
    bool ticked = false;
    host().setAssignSink([&](const std::string& name, const std::string&) {
        if (name == "PresetStore" && !ticked) {
            ticked = true;
            click("Bravo");
        }
    });
    raise("listeners"); // the rebuild stores "11"
    host().setAssignSink(nullptr);
    ASSERT_TRUE(ticked);
    EXPECT_FALSE(selectionEntries(rotavo()).at("Bravo"));
    EXPECT_EQ(cvar("PresetStore"), "11") << "the page writes no stored text";
}

TEST_F(PageTest, ThePageDrawsThePluginLoadedAgainInTheSameContext)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    click("Alpha");
    int frames = frameCount();
    unloadPlugin(); // the page stays, and draws nothing until it has the new page
    load();
    page().frame();
    EXPECT_EQ(frameCount(), frames + 1);
    auto shown = lines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "[ ] Alpha"), 1); // the kept tick
    click("Alpha");
    EXPECT_TRUE(selectionEntries(rotavo()).at("Alpha"));
}

// Only the empty name needs a label of its own: a name of one character is its label.
TEST_F(PageTest, OneCharacterNameIsItsCheckBoxLabel)
{
    host().setGarage({"Z", "Bravo"});
    load();
    page().frame();
    EXPECT_THAT(lines(), ::testing::Contains("[x] Z"));
    click("Z");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Z"));
}

TEST_F(PageTest, EqualNamesFarApartAreOneCheckBox)
{
    std::vector<std::string> garage = {"Alpha"};
    for (int i = 0; i < 30; ++i)
        garage.push_back("Filler " + std::to_string(i));
    garage.push_back("Alpha");
    host().setGarage(garage);
    load();
    click("Alpha");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Alpha"));
    click("Alpha", 2); // the far one, scrolled to
    EXPECT_TRUE(selectionEntries(rotavo()).at("Alpha"));
    click("Alpha", 2);
    EXPECT_FALSE(selectionEntries(rotavo()).at("Alpha"));
    std::string error;
    EXPECT_FALSE(page().click("Alpha", error, 3)) << "a third Alpha";
}

// The list holds an entry for each of its names and no other, so the buttons set
// exactly the listed names, also when the game has others the list has not read.
TEST_F(PageTest, CheckAllAndUncheckAllTouchOnlyTheListedNames)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("PresetStore 010");
    host().addPreset("Ghost"); // no event: the list has not read it

    click("Check All");
    EXPECT_EQ(selectionEntries(rotavo()),
              (std::map<std::string, bool>{{"Alpha", true}, {"Bravo", true}, {"Charlie", true}}));
    click("Uncheck All");
    EXPECT_EQ(selectionEntries(rotavo()),
              (std::map<std::string, bool>{{"Alpha", false}, {"Bravo", false}, {"Charlie", false}}));
}

TEST_F(PageTest, GameRangeOutsideTheSliderIsShownUnchanged)
{
    host().setGarage({"Alpha"});
    load();
    for (const char* value : {"0", "26", "40", "-3", "25", "1"}) {
        console(std::string("game_range ") + value);
        auto writes = countWrites("game_range");
        page().frame();
        page().frame();
        EXPECT_THAT(lines(), testing::Contains(std::string("{ ") + value + " } Number of Games"));
        EXPECT_EQ(cvar("game_range"), value);
        EXPECT_EQ(*writes, 0) << "game_range " << value << " was rewritten";
    }
}

// The progress bar's frame and filled part in the last frame, left to right, from
// the vertices drawn in the line under the slider.
struct BarDrawn {
    float frameWidth = 0.0f;
    float filledWidth = 0.0f;
};

BarDrawn barUnder(ImGuiWindow* page, const ImRect& slider)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float top = slider.Max.y + 1.0f, bottom = slider.Max.y + style.ItemSpacing.y + ImGui::GetFrameHeight();
    auto widthOf = [&](ImGuiCol col) {
        const ImU32 color = ImGui::GetColorU32(col);
        float minX = FLT_MAX, maxX = -FLT_MAX;
        for (const ImDrawVert& v : page->DrawList->VtxBuffer)
            if (v.col == color && v.pos.y >= top && v.pos.y <= bottom) {
                minX = std::min(minX, v.pos.x);
                maxX = std::max(maxX, v.pos.x);
            }
        return maxX > minX ? maxX - minX : 0.0f;
    };
    return {widthOf(ImGuiCol_FrameBg), widthOf(ImGuiCol_PlotHistogram)};
}

// The lines from under the slider down to the separator.
std::vector<std::string> underTheSlider(const std::vector<std::string>& shown)
{
    auto from = std::find_if(shown.begin(), shown.end(),
                             [](const std::string& l) { return l.find("} Number of Games") != std::string::npos; });
    auto to = std::find(from, shown.end(), "--------------------------------");
    return from == shown.end() ? std::vector<std::string>{} : std::vector<std::string>(from + 1, to);
}

// The bar holds the count alone, filled by its share; the line under what the next
// switch puts on says what the map loads to come do, the lock and the plugin off
// included.
TEST_F(PageTest, CountBarHoldsTheCountAndTheLineBelowSaysWhatMapLoadsDo)
{
    const struct {
        int enabled, locked, count, range;
        const char* bar;
        float filled; // share of the bar
        const char* mapLoads;
    } table[] = {
        {1, 0, 0, 3, "0 of 3 matches", 0.0f, "3 more matches until a switch is due"},
        {1, 0, 2, 3, "2 of 3 matches", 2.0f / 3.0f, "1 more match until a switch is due"},
        {1, 0, 0, 1, "0 of 1 match", 0.0f, "1 more match until a switch is due"},
        {1, 0, 3, 3, "3 of 3 matches", 1.0f, "The next map load puts on Bravo"},
        {1, 0, 7, 3, "7 of 3 matches", 1.0f, "The next map load puts on Bravo"},
        {1, 0, -4, 3, "-4 of 3 matches", 0.0f, "7 more matches until a switch is due"},
        {1, 0, -2147483647, 2147483647, "-2147483647 of 2147483647 matches", 0.0f,
         "4294967294 more matches until a switch is due"},
        // The lock: the next map load sets the count to 0, and no count is due.
        {1, 1, 2, 3, "2 of 3 matches", 2.0f / 3.0f,
         "Preset locked: matches do not count, and the count goes back to 0 at the next map load"},
        {1, 1, 5, 3, "5 of 3 matches", 1.0f,
         "Preset locked: matches do not count, and the count goes back to 0 at the next map load"},
        // Off: matches still count, and the count is shown.
        {0, 0, 1, 4, "1 of 4 matches", 0.25f, "Plugin off: matches still count, but nothing is switched"},
        {0, 0, 4, 4, "4 of 4 matches", 1.0f,
         "Plugin off: matches still count; once it is on, the next map load switches the preset"},
        // Number of Games of 0 or less: every map load switches, the lock or not.
        {1, 0, 0, 0, "0 of 0 matches", 1.0f, "Every map load switches; the next one puts on Bravo"},
        {1, 1, 4, 0, "4 of 0 matches", 1.0f, "Every map load switches; the next one puts on Bravo"},
        {1, 1, 0, -2, "0 of -2 matches", 1.0f, "Every map load switches; the next one puts on Bravo"},
    };
    host().setGarage({"Alpha", "Bravo"});
    load();
    ImRect slider = locate("Number of Games");
    for (const auto& row : table) {
        SCOPED_TRACE(row.bar);
        console("rv_enabled " + std::to_string(row.enabled));
        console("LockPreset " + std::to_string(row.locked));
        console("game_range " + std::to_string(row.range));
        console("game_count " + std::to_string(row.count));
        page().frame();
        const auto lines = underTheSlider(this->lines());
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], row.bar);
        EXPECT_EQ(lines[3], row.mapLoads);

        ImGui::SetCurrentContext(page().context());
        BarDrawn bar = barUnder(page().pageWindow(), slider);
        ASSERT_GT(bar.frameWidth, 100.0f);
        EXPECT_NEAR(bar.filledWidth / bar.frameWidth, row.filled, 0.02f);
    }
    // The bar reads, it writes nothing.
    EXPECT_EQ(cvarInt("game_count"), 0);
    EXPECT_EQ(cvarInt("game_range"), -2);
}

// With one preset ticked or none, the warning says what every line above it says.
TEST_F(PageTest, WarningAgreesWithTheLinesAbove)
{
    const struct {
        const char* ticks;
        int count, range;
        std::vector<std::string> lines; // under the slider
        const char* warning;            // nullptr: none
    } table[] = {
        {"000",
         3,
         3,
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: none, nothing is ticked",
          "The next map load puts on nothing: nothing is ticked"},
         "No preset is ticked: nothing will be switched"},
        {"000",
         0,
         0,
         {"0 of 0 matches", "Wearing: Alpha", "Next preset: none, nothing is ticked",
          "Every map load switches; the next one puts on nothing: nothing is ticked"},
         "No preset is ticked: nothing will be switched"},
        {"010",
         5,
         3,
         {"5 of 3 matches", "Wearing: Alpha", "Next preset: Bravo", "The next map load puts on Bravo"},
         "Only one preset is ticked: each switch puts on Bravo"},
        {"100",
         1,
         3,
         {"1 of 3 matches", "Wearing: Alpha", "Next preset (the one you wear, put on again): Alpha",
          "2 more matches until a switch is due"},
         "Only one preset is ticked: each switch puts on Alpha"},
        {"110",
         3,
         3,
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: Bravo", "The next map load puts on Bravo"},
         nullptr},
    };
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    for (const auto& row : table) {
        SCOPED_TRACE(row.ticks);
        console(std::string("PresetStore ") + row.ticks);
        console("game_range " + std::to_string(row.range));
        console("game_count " + std::to_string(row.count));
        page().frame();
        auto shown = lines();
        EXPECT_EQ(underTheSlider(shown), row.lines);
        auto count = std::find(shown.begin(), shown.end(),
                               std::to_string(std::count(row.ticks, row.ticks + 3, '1')) + " of 3 presets ticked");
        ASSERT_NE(count, shown.end());
        EXPECT_EQ(*(count + 1), row.warning ? row.warning : "{ e.g. -test,blue } Filter (?)");
    }
}

// The lines under the slider say what is worn, what the next switch puts on, and what
// the next map load does, from the switch's own plan on the latest read of the garage,
// and the warning agrees with them.
TEST_F(PageTest, LinesUnderTheCountSayWhatIsWornAndWhatComesNext)
{
    const struct {
        const char* name;
        std::vector<std::string> garage;
        const char* ticks;
        int worn;
        std::vector<const char*> console;   // lines typed before the page is drawn
        std::function<void()> garageChange; // a change to the garage, or nothing
        std::vector<std::string> lines;     // from the count bar down to the separator
        std::string warning;                // under the count of ticks; empty: none
    } table[] = {
        {"shuffle",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         0,
         {},
         nullptr,
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: one of 2 at random",
          "The next map load puts on one of 2 at random"},
         ""},
        {"cycle",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         0,
         {"ChangeMode 1"},
         nullptr,
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: Bravo", "The next map load puts on Bravo"},
         ""},
        {"the one ticked preset worn",
         {"Alpha", "Bravo", "Charlie"},
         "010",
         1,
         {},
         nullptr,
         {"3 of 3 matches", "Wearing: Bravo", "Next preset (the one you wear, put on again): Bravo",
          "The next map load puts the one you wear on again: Bravo"},
         "Only one preset is ticked: each switch puts on Bravo"},
        {"locked, Change Preset still switches",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         0,
         {"ChangeMode 1", "LockPreset 1"},
         nullptr,
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: Bravo",
          "Preset locked: matches do not count, and the count goes back to 0 at the next map load"},
         ""},
        {"switched off",
         {"Alpha", "Bravo", "Charlie"},
         "010",
         0,
         {"rv_enabled 0"},
         nullptr,
         {"3 of 3 matches", "Wearing: Alpha", "Plugin off: Change Preset does nothing",
          "Plugin off: matches still count; once it is on, the next map load switches the preset"},
         ""},
        {"a map loading",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         0,
         {"ChangeMode 1"},
         [this] {
             console("game_count 0"); // nothing due as the load starts
             raise("preload");
             console("game_count 3");
         },
         {"3 of 3 matches", "Wearing: Alpha", "A map is loading: Change Preset does nothing until it has loaded",
          "The next map load puts on Bravo"},
         ""},
        {"the one ticked name renamed during a match",
         {"Alpha", "Bravo", "Charlie"},
         "010",
         0,
         {},
         [this] {
             raise("ready");
             host().renamePreset(1, "Zulu");
             raise("rename"); // held back: the list keeps Bravo
         },
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: none, no ticked preset is in your garage",
          "The next map load puts on nothing: no ticked preset is in your garage"},
         ""},
        {"presets added to an empty garage during a match",
         {},
         "",
         -1,
         {},
         [this] {
             raise("ready");
             host().addPreset("Alpha");
             host().addPreset("Bravo");
             host().equipPreset(0);
         },
         {"3 of 3 matches", "Wearing: Alpha", "Next preset: none, nothing is ticked",
          "The next map load puts on nothing: nothing is ticked"},
         "Your presets are not on the list yet: nothing will be switched"},
        {"twins",
         {"Twin", "Bravo", "Twin"},
         "101",
         2,
         {"ChangeMode 1"},
         nullptr,
         {"3 of 3 matches", "Wearing: Twin (3rd in your garage)", "Next preset: Twin (1st in your garage)",
          "The next map load puts on Twin (1st in your garage)"},
         "Only presets of one name are ticked: each switch puts on the first, Twin (1st in your garage)"},
        {"an empty name and a line break",
         {"", "Road\nRace", "Charlie"},
         "110",
         1,
         {"ChangeMode 1"},
         nullptr,
         {"3 of 3 matches", "Wearing: Road Race", "Next preset: (no name)", "The next map load puts on (no name)"},
         ""},
        {"the game reports the worn preset at a number past the garage",
         {"Alpha", "Bravo", "Charlie"},
         "011",
         0,
         {},
         [this] { host().setReportedEquippedIndex(3); },
         {"3 of 3 matches", "Wearing: (no preset the game names)", "Next preset: one of 2 at random",
          "The next map load puts on one of 2 at random"},
         ""},
        {"the game's presets not loaded",
         {"Alpha", "Bravo", "Charlie"},
         "111",
         0,
         {},
         [this] { host().setLoadoutSaveAvailable(false); },
         {"3 of 3 matches", "Wearing: (your presets are not loaded yet)",
          "Next preset: none until the game has loaded your presets",
          "The next map load puts on nothing until the game has loaded your presets"},
         ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        host().setLoadoutSaveAvailable(true);
        host().setReportedEquippedIndex(std::nullopt);
        host().setGarage(row.garage);
        load();
        if (*row.ticks)
            console(std::string("PresetStore ") + row.ticks);
        console("game_count 3");
        for (const char* line : {"rv_enabled 1", "LockPreset 0", "ChangeMode 0"}) // kept from the row before
            console(line);
        for (const char* line : row.console)
            console(line);
        if (row.worn >= 0) {
            ASSERT_TRUE(host().equipPreset(row.worn));
        }
        if (row.garageChange)
            row.garageChange();
        openPage();
        auto shown = lines();
        EXPECT_EQ(underTheSlider(shown), row.lines);
        auto count = std::find_if(shown.begin(), shown.end(),
                                  [](const std::string& l) { return l.find(" presets ticked") != std::string::npos; });
        ASSERT_NE(count, shown.end());
        EXPECT_EQ(*(count + 1), row.warning.empty() ? "{ e.g. -test,blue } Filter (?)" : row.warning);
        page_.reset();
        unload();
    }
}

// Between the lines above and below it, the separator has two spacings on each side.
TEST_F(PageTest, SeparatorHasTwoSpacingsAboveAndTwoBelow)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    page().frame();
    ImRect slider = locate("Number of Games");
    ImRect filter = locate("Filter");
    ImRect lastAbove = locateText("3 more matches until a switch is due");
    ImGui::SetCurrentContext(page().context());
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImU32 border = ImGui::GetColorU32(ImGuiCol_Separator);
    float separator = FLT_MAX;
    for (const ImDrawVert& v : page().pageWindow()->DrawList->VtxBuffer)
        if (v.col == border && v.pos.y > slider.Max.y && v.pos.y < filter.Min.y)
            separator = std::min(separator, v.pos.y);
    ASSERT_LT(separator, FLT_MAX);
    const float s = style.ItemSpacing.y;
    ASSERT_GE(s, 4.0f); // a spacing fewer must show beyond the edges' anti-aliasing
    // The line's own spacing, then two: each advances by the spacing between items.
    EXPECT_NEAR(separator - lastAbove.Max.y, 3 * s, 1.5f);
    // The separator's line of 1, its spacing and two more, then three lines of text
    // ("Select the checkboxes...", the count and the warning's room) above the filter box.
    EXPECT_NEAR(filter.Min.y - separator, 1 + 3 * s + 3 * (ImGui::GetTextLineHeight() + s), 1.5f);
}

TEST_F(PageTest, ProgressLineFollowsTheCountAndShowsItsTooltip)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    playCountedMatch();
    page().frame();
    EXPECT_THAT(lines(), testing::Contains("1 of 3 matches"));

    // Moving the slider changes the line in the same frame.
    std::string error;
    ASSERT_TRUE(page().setSlider("Number of Games", 1, error)) << error;
    page().frame();
    EXPECT_THAT(lines(), testing::Contains("1 of 1 match"));
    EXPECT_THAT(lines(), testing::Contains("The next map load puts on Bravo"));

    ImRect slider = locate("Number of Games");
    page().hoverAt(ImVec2(slider.Min.x + 20.0f, slider.Max.y + page().context()->Style.ItemSpacing.y + 4.0f));
    EXPECT_EQ(page().last().tooltip,
              std::optional<std::string>("Matches counted since the last switch. Once they reach Number of Games, "
                                         "the next map load switches the preset."));
}

TEST_F(PageTest, MissingGameCountLeavesOutOnlyTheProgressLine)
{
    host().setGarage({"Alpha"});
    load();
    host().removeCvar("game_count");
    openPage();
    std::vector<std::string> want = kTopOfPage;
    want[6] = "Wearing: Alpha"; // in place of "0 of 3 matches", and no line of what map loads do
    want.insert(want.begin() + 7, "Next preset (the one you wear, put on again): Alpha");
    want.insert(want.end(),
                {"1 of 1 presets ticked", "Only one preset is ticked: each switch puts on Alpha",
                 "{ e.g. -test,blue } Filter (?)", "1 of 1 shown", "[x] Alpha", "[ Check Shown ] [ Uncheck Shown ]",
                 "[ Check All ] [ Uncheck All ]", std::string("Rotavo ") + plugin().descriptor().versionText});
    EXPECT_EQ(lines(), want);
    click("Alpha");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Alpha"));
}

TEST_F(PageTest, SliderTextEntryIsWrittenWithoutClamping)
{
    host().setGarage({"Alpha"});
    load();
    for (int value : {7, 30, 25, 0, 1}) {
        std::string error;
        ASSERT_TRUE(page().setSlider("Number of Games", value, error)) << error;
        EXPECT_EQ(cvarInt("game_range"), value);
        page().frame();
        EXPECT_THAT(lines(), testing::Contains("{ " + std::to_string(value) + " } Number of Games"));
    }
}

// A click at either end of the slider sets its least and its greatest value.
TEST_F(PageTest, SliderEndsGiveOneAndTwentyFive)
{
    host().setGarage({"Alpha"});
    load();
    ImRect slider = locate("Number of Games");
    const float middle = slider.GetCenter().y;
    page().clickAt(ImVec2(slider.Min.x + 1.0f, middle));
    EXPECT_EQ(cvarInt("game_range"), 1);
    page().clickAt(ImVec2(slider.Max.x - 1.0f, middle));
    EXPECT_EQ(cvarInt("game_range"), 25);
}

// The filter box starts at the list's left edge; its label follows it, and the help
// marker after the label ends at the list's right edge.
TEST_F(PageTest, FilterBoxAndItsLabelSpanTheListsWidth)
{
    host().setGarage({"Alpha"});
    load();
    ImRect box = locate("Filter");
    ImRect label = locateText("Filter");
    ImRect help = locateText("(?)");
    ImGuiWindow* region = page().presetMenuWindow();
    ASSERT_NE(region, nullptr);
    ImGui::SetCurrentContext(page().context());
    EXPECT_FLOAT_EQ(box.Min.x, region->Rect().Min.x);
    EXPECT_NEAR(label.Min.x, box.Max.x + ImGui::GetStyle().ItemInnerSpacing.x, 0.5f);
    EXPECT_GT(help.Min.x, label.Max.x);
    EXPECT_NEAR(help.Max.x, region->Rect().Max.x, 0.5f);
    EXPECT_NEAR(help.GetCenter().y, box.GetCenter().y, 1.0f); // on the box's line
}

TEST_F(PageTest, ChangePresetQueuesTheCommandForTheGameThread)
{
    const struct {
        const char* setting; // a console line before the click, or nullptr
        int equippedAfterQueue;
    } table[] = {
        {nullptr, 1},
        {"LockPreset 1", 2}, // a locked preset still switches on request
        {"rv_enabled 0", 2}, // queued all the same; the command then refuses
    };
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("ChangeMode 1");
    // The page opened: while it is drawn, its read of the garage is queued beside the
    // button's task below.
    page().frame();
    host().runGameStep();
    int commands = 0;
    for (const auto& row : table) {
        std::string name = row.setting ? row.setting : "plain";
        if (row.setting)
            console(row.setting);
        int equipped = host().equippedIndex();
        click("Change Preset");
        EXPECT_EQ(host().equippedIndex(), equipped) << name << ": switched during the frame";
        EXPECT_EQ(host().queuedTasks(), 2u) << name;
        EXPECT_EQ(logCount("] ChangePreset"), commands) << name;

        EXPECT_EQ(host().runGameStep(), 2u) << name;
        EXPECT_EQ(host().equippedIndex(), row.equippedAfterQueue) << name;
        EXPECT_EQ(logCount("] ChangePreset"), ++commands) << name;
    }
}

TEST_F(PageTest, EmptyListDrawsAnEmptyRegion)
{
    host().setGarage({});
    load();
    page().frame();
    auto shown = lines();
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 8, shown.end() - 1),
              (std::vector<std::string>{"Select the checkboxes to enable presets!", "0 of 0 presets ticked",
                                        "Your garage has no presets: nothing will be switched",
                                        "{ e.g. -test,blue } Filter (?)", "0 of 0 shown",
                                        "[ Check Shown ] [ Uncheck Shown ]", "[ Check All ] [ Uncheck All ]"}));

    ImGuiWindow* region = page().presetMenuWindow();
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->Active);
    EXPECT_EQ(region->Size.x, 300.0f);
    EXPECT_EQ(region->Size.y, 300.0f);
    EXPECT_EQ(region->WindowBorderSize, 1.0f);

    click("Check All");
    click("Uncheck All");
    EXPECT_TRUE(selectionEntries(rotavo()).empty());
}

TEST_F(PageTest, LongListScrollsInsideTheRegion)
{
    std::vector<std::string> garage;
    for (int i = 0; i < 40; ++i)
        garage.push_back("Preset " + std::to_string(i));
    host().setGarage(garage);
    load();

    click("Preset 39");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Preset 39"));
    ImGuiWindow* region = page().presetMenuWindow();
    ASSERT_NE(region, nullptr);
    EXPECT_GT(region->Scroll.y, 0.0f);
    EXPECT_EQ(region->Size.y, 300.0f);

    // Every line is captured, scrolled away or not, and the buttons stay below the region.
    page().frame();
    auto shown = lines();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "[ Check All ] [ Uncheck All ]");
    EXPECT_THAT(shown, testing::Contains("[x] Preset 1"));
    EXPECT_THAT(shown, testing::Contains("[ ] Preset 39"));
    ImRect buttons = locate("Check All");
    EXPECT_GE(buttons.Min.y, region->Rect().Max.y);

    click("Preset 0");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Preset 0"));
    EXPECT_LT(region->Scroll.y, 20.0f);
}

} // namespace

namespace {

using rotavo_test::PageTest;

// Nothing on the page moves under the mouse when what its lines say changes: a switch,
// a garage event, a name with a line break, a warning coming or going, a filter typed.
TEST_F(PageTest, ThePageKeepsStillWhateverItsLinesSay)
{
    host().setGarage({"Alpha", "Bravo\nTwo lines", "Charlie"});
    load();
    console("ChangeMode 1");
    page().frame();
    auto place = [&] {
        ImGui::SetCurrentContext(page().context());
        ImGuiWindow* region = page().presetMenuWindow();
        EXPECT_NE(region, nullptr);
        return region ? region->Pos.y : 0.0f;
    };
    const float first = place();
    const ImRect checkAll = locate("Check All");
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"the page's own read", [&] { host().runGameStep(); }},
        {"Change Preset, before and after its step", [&] { click("Change Preset"); }},
        {"the next preset's name holds a line break", [&] { host().runGameStep(); }},
        {"a garage event",
         [&] {
             host().renamePreset(2, "Delta");
             raise("rename");
         }},
        {"nothing ticked: a warning", [&] { click("Uncheck All"); }},
        {"one ticked: another warning", [&] { click("Alpha"); }},
        {"a filter typed",
         [&] {
             std::string error;
             ASSERT_TRUE(page().type("Filter", "a", error)) << error;
         }},
        {"a map loading", [&] { raise("preload"); }},
    };
    for (const auto& step : steps) {
        step.change();
        page().frame();
        EXPECT_EQ(place(), first) << step.name;
        EXPECT_EQ(locate("Check All").Min.y, checkAll.Min.y) << step.name;
    }
}

// The count bar holds the count whole, however large, and its text reads on the fill:
// a contrast of at least 4.5 to 1 where the fill is behind it.
TEST_F(PageTest, CountBarTextIsWholeAndReadsOnTheFill)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    // A narrow window too, whose slider is narrower than the longest count.
    // And a host's style whose fill is dark, which white text reads on.
    const ImVec4 amber = page().context()->Style.Colors[ImGuiCol_PlotHistogram];
    const ImVec4 navy(0.05f, 0.08f, 0.30f, 1.0f);
    const struct {
        const char *count, *range;
        float windowWidth;
        ImVec4 fill;
    } table[] = {{"3", "3", 1280.0f, amber},
                 {"2147483647", "3", 1280.0f, amber},
                 {"2147483647", "-2147483648", 320.0f, amber},
                 {"3", "3", 1280.0f, navy},
                 {"3", "3", 1280.0f, ImVec4(0.30f, 0.55f, 1.00f, 1.0f)}}; // light blue: black, just
    for (const auto& row : table) {
        SCOPED_TRACE(row.count);
        console(std::string("game_count ") + row.count);
        console(std::string("game_range ") + row.range);
        page().context()->IO.DisplaySize.x = row.windowWidth;
        page().context()->Style.Colors[ImGuiCol_PlotHistogram] = row.fill;
        page().frame();
        page().frame();
        const std::string text = std::string(row.count) + " of " + row.range + " matches";
        ImRect glyphs = locateText(text);
        ImGui::SetCurrentContext(page().context());
        const ImU32 fill = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
        ImRect bar(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : page().pageWindow()->DrawList->VtxBuffer)
            if (v.col == fill)
                bar.Add(v.pos);
        const float padding = page().context()->Style.FramePadding.x;
        EXPECT_GE(glyphs.Min.x, bar.Min.x + padding) << "cut on the left";
        EXPECT_LE(glyphs.Max.x, bar.Max.x - padding) << "cut on the right";
        EXPECT_GE(glyphs.Min.y, bar.Min.y) << "above the bar";
        EXPECT_LE(glyphs.Max.y, bar.Max.y) << "below the bar";

        // The colour of the glyphs drawn over the full bar, against the fill.
        auto luminance = [](ImU32 c) {
            auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
            const ImVec4 f = ImGui::ColorConvertU32ToFloat4(c);
            return 0.2126f * channel(f.x) + 0.7152f * channel(f.y) + 0.0722f * channel(f.z);
        };
        std::map<ImU32, int> colours;
        for (const ImDrawVert& v : page().pageWindow()->DrawList->VtxBuffer)
            if (v.col != fill && v.pos.x > glyphs.Min.x && v.pos.x < glyphs.Max.x && v.pos.y > glyphs.Min.y &&
                v.pos.y < glyphs.Max.y && (v.col >> IM_COL32_A_SHIFT) == 0xFF)
                ++colours[v.col];
        ASSERT_FALSE(colours.empty());
        for (const auto& [colour, vertices] : colours) {
            const float a = luminance(colour), b = luminance(fill);
            EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 4.5f) << std::hex << colour;
        }
    }

    // A bar a third filled: the text over its empty part is in the text colour.
    page().context()->Style.Colors[ImGuiCol_PlotHistogram] = amber;
    console("game_count 1");
    console("game_range 3");
    page().frame();
    ImRect glyphs = locateText("1 of 3 matches");
    ImGui::SetCurrentContext(page().context());
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    int inTextColour = 0;
    for (const ImDrawVert& v : page().pageWindow()->DrawList->VtxBuffer)
        if (v.col == text && glyphs.Contains(v.pos))
            ++inTextColour;
    EXPECT_GT(inTextColour, 4 * 10);
}

// Names wrap at the window's edge instead of running past it; the buttons under the
// list fit its width, those for the shown presets on a row of their own; every
// widget's tooltip wraps as the help marker's does; the version stands at the foot.
TEST_F(PageTest, LongTextsWrapAndTheButtonsFitTheList)
{
    const std::string longName = "A preset whose name goes on and on " + std::string(120, 'x') + " to its end";
    host().setGarage({"Alpha", longName});
    load();
    console("PresetStore 01");
    console("game_count 3");
    page().frame();
    ImGui::SetCurrentContext(page().context());
    ImGuiWindow* window = page().pageWindow();
    // The glyphs of the lines from under the slider down to the filter box, each
    // naming the long name: what is next, what the next map load does, the warning.
    const float right = window->InnerClipRect.Max.x;
    const float top = locate("Number of Games").Max.y, bottom = locate("Filter").Min.y;
    ImGui::SetCurrentContext(page().context());
    std::set<std::pair<float, float>> glyphCorner; // where in the font's texture a glyph's quad starts
    for (const ImFontGlyph& glyph : ImGui::GetFont()->Glyphs)
        glyphCorner.emplace(glyph.U0, glyph.V0);
    int glyphCorners = 0;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (glyphCorner.count({v.uv.x, v.uv.y}) && v.pos.y > top && v.pos.y < bottom) {
            ++glyphCorners;
            ASSERT_LE(v.pos.x, right + 1.0f) << "text drawn past the window's edge";
        }
    EXPECT_GT(glyphCorners, 3 * int(longName.size()));
    EXPECT_THAT(lines(), testing::Not(testing::Contains(testing::HasSubstr("xxx to its end  "))));

    std::string error;
    ASSERT_TRUE(page().type("Filter", "a", error)) << error;
    page().frame();
    const ImRect region = page().presetMenuWindow()->Rect();
    for (const char* button : {"Check Shown", "Uncheck Shown", "Check All", "Uncheck All"})
        EXPECT_LE(locate(button).Max.x, region.Max.x) << button;
    EXPECT_GT(locate("Check All").Min.y, locate("Uncheck Shown").Max.y);
    EXPECT_EQ(lines().back(), std::string("Rotavo ") + plugin().descriptor().versionText);

    hover("Lock Preset");
    ASSERT_TRUE(page().last().tooltip);
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tip, nullptr);
    EXPECT_LE(tip->Size.x, ImGui::GetFontSize() * 35.0f + 2.0f * page().context()->Style.WindowPadding.x + 1.0f);
}

} // namespace
