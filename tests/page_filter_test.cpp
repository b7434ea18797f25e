// What the page says of the ticks (their count, and a warning when a switch cannot
// vary) and its filter over the preset list, worked as a player works them.

#include <algorithm>
#include <chrono>
#include <future>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "headless_page.h"
#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

class PageFilter : public PageTest {
protected:
    void type(const std::string& label, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(page().type(label, text, error)) << error;
    }

    // The lines of the captured page from the count to the buttons under the list,
    // without the version at its foot.
    std::vector<std::string> presetPart()
    {
        auto all = lines();
        auto from = std::find(all.begin(), all.end(), "Select the checkboxes to enable presets!");
        EXPECT_NE(from, all.end());
        auto to = all.end();
        if (to != from && (to - 1)->rfind("Rotavo ", 0) == 0)
            --to;
        return from == all.end() ? std::vector<std::string>{} : std::vector<std::string>(from + 1, to);
    }

    // Whether the last frame drew any text in the warning's yellow.
    bool yellowDrawn()
    {
        ImGui::SetCurrentContext(page().context());
        for (const ImDrawVert& v : page().pageWindow()->DrawList->VtxBuffer)
            if (v.col == IM_COL32(255, 255, 0, 255))
                return true;
        return false;
    }

    ImGuiIO& io() { return page().context()->IO; }
    // The player closes the page and opens it again; the game thread then runs
    // what the page queued.
    void reopenPage()
    {
        page().reopen();
        host().runGameStep();
    }
    std::string nextLine()
    {
        page().frame();
        for (const auto& l : lines())
            if (l.rfind("Next", 0) == 0)
                return l;
        return {};
    }
    void press(ImGuiKey key)
    {
        io().KeysDown[key] = true;
        page().draw(false);
        io().KeysDown[key] = false;
        page().draw(false);
    }
};

// The count and the warning against what the switch then does, over a garage whose
// two presets named Alpha share one tick: the count takes each line the player sees,
// the warning what the switch does, to which the two are one name.
TEST_F(PageFilter, CountAndWarningSayWhatTheSwitchWillDo)
{
    const struct {
        const char* store;
        const char* count;
        const char* warning; // nullptr: none
        int equippedAfter;   // from number 1, Bravo, worn
    } table[] = {
        {"111", "3 of 3 presets ticked", nullptr, 2},
        {"010", "1 of 3 presets ticked", "Only one preset is ticked: each switch puts on Bravo", 1},
        {"101", "2 of 3 presets ticked",
         "Only presets of one name are ticked: each switch puts on the first, Alpha (1st in your garage)", 0},
        {"000", "0 of 3 presets ticked", "No preset is ticked: nothing will be switched", 1},
    };
    host().setGarage({"Alpha", "Bravo", "Alpha"});
    load();
    console("ChangeMode 1");
    for (const auto& row : table) {
        console(std::string("PresetStore ") + row.store);
        page().frame();
        auto shown = presetPart();
        ASSERT_GE(shown.size(), 2u) << row.store;
        EXPECT_EQ(shown[0], row.count) << row.store;
        EXPECT_EQ(shown[1], row.warning ? row.warning : "{ e.g. -test,blue } Filter (?)") << row.store;
        EXPECT_EQ(yellowDrawn(), row.warning != nullptr) << row.store;

        host().equipPreset(1);
        console("ChangePreset");
        EXPECT_EQ(host().equippedIndex(), row.equippedAfter) << row.store;
    }
}

// The line under the progress bar names what the next switch puts on, and the switch
// then does so: in cycle mode that preset, in shuffle mode one of the K it names.
// Alpha, Bravo, Charlie, Delta carry the numbers 0 to 3; the twins garage is
// Alpha, Alpha, Bravo.
TEST_F(PageFilter, NextPresetLineSaysWhatTheSwitchPutsOn)
{
    const std::vector<std::string> four = {"Alpha", "Bravo", "Charlie", "Delta"};
    const std::vector<std::string> twins = {"Alpha", "Alpha", "Bravo"};
    const struct {
        const char* name;
        const std::vector<std::string>& garage;
        bool echoInGame; // the game has a fifth preset, Echo, the list lacks
        const char* ticks;
        bool cycle;
        int worn;
        const char* line;
        std::set<int> puts; // what the switch puts on; empty: nothing
    } table[] = {
        {"cycle, worn unticked", four, false, "1010", true, 1, "Next preset: Charlie", {2}},
        {"cycle, worn ticked, round past the last", four, false, "1010", true, 2, "Next preset: Alpha", {0}},
        {"cycle, worn outside the list", four, true, "0110", true, 4, "Next preset: Bravo", {1}},
        {"cycle, equal names: the second Alpha",
         twins,
         false,
         "111",
         true,
         0,
         "Next preset: Alpha (2nd in your garage)",
         {1}},
        {"cycle, one tick, worn",
         four,
         false,
         "0010",
         true,
         2,
         "Next preset (the one you wear, put on again): Charlie",
         {2}},
        {"one name on two presets: its first",
         twins,
         false,
         "110",
         true,
         1,
         "Next preset: Alpha (1st in your garage)",
         {0}},
        {"shuffle, worn unticked", four, false, "1110", false, 3, "Next preset: one of 3 at random", {0, 1, 2}},
        {"shuffle, worn ticked", four, false, "1110", false, 0, "Next preset: one of 2 at random", {1, 2}},
        {"shuffle, one candidate", four, false, "1100", false, 0, "Next preset: Bravo", {1}},
        {"shuffle, worn outside the list", four, true, "0110", false, 4, "Next preset: one of 2 at random", {1, 2}},
        {"shuffle, equal names, the first Alpha worn", twins, false, "111", false, 0, "Next preset: Bravo", {2}},
        {"shuffle, equal names, the second Alpha worn",
         twins,
         false,
         "111",
         false,
         1,
         "Next preset: one of 2 at random",
         {0, 2}},
        {"shuffle, one tick, worn",
         four,
         false,
         "0001",
         false,
         3,
         "Next preset (the one you wear, put on again): Delta",
         {3}},
        {"no tick", four, false, "0000", true, 1, "Next preset: none, nothing is ticked", {}},
    };
    host().setGarage(four);
    load();
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        host().setGarage(row.garage);
        raise("listeners");
        console(std::string("PresetStore ") + row.ticks);
        console(std::string("ChangeMode ") + (row.cycle ? "1" : "0"));
        if (row.echoInGame)
            host().addPreset("Echo");
        ASSERT_TRUE(host().equipPreset(row.worn));
        reopenPage();
        page().frame();
        auto shown = lines();
        auto line =
            std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.rfind("Next", 0) == 0; });
        ASSERT_NE(line, shown.end());
        EXPECT_EQ(*line, row.line);
        // Right under the progress line and what is worn.
        EXPECT_EQ((line - 1)->rfind("Wearing: " + host().presetNames()[size_t(row.worn)], 0), 0u) << *(line - 1);
        EXPECT_EQ(*(line - 2), "0 of 3 matches");

        // The switch, again and again from the same worn preset: 200 draws among three
        // miss one with probability below 1e-34.
        std::set<int> put;
        const uint64_t equipsBefore = host().equipCount();
        for (int i = 0; i < (row.cycle ? 1 : 200); ++i) {
            ASSERT_TRUE(host().equipPreset(row.worn));
            const uint64_t before = host().equipCount();
            console("ChangePreset");
            if (host().equipCount() > before)
                put.insert(host().equippedIndex());
        }
        EXPECT_EQ(put, row.puts);
        if (row.puts.empty()) {
            EXPECT_EQ(host().equipCount(), equipsBefore);
        }
    }
}

// The line follows the worn preset, the mode, the ticks and the switch itself, from
// one frame to the next.
TEST_F(PageFilter, NextPresetLineFollowsWhatItComesFrom)
{
    host().setGarage({"Alpha", "Bravo", "Charlie", "Delta"});
    load();
    console("PresetStore 1110");
    const struct {
        std::function<void()> step;
        const char* name;
        const char* line; // nullptr: none
    } steps[] = {
        {[&] {
             page().frame();
             host().runGameStep(); // the read the page asked for when first drawn
         },
         "Alpha worn", "Next preset: one of 2 at random"},
        {[&] {
             host().equipPreset(3);
             reopenPage();
         },
         "Delta worn", "Next preset: one of 3 at random"},
        {[&] { click("Cycle Presets"); }, "cycle", "Next preset: Alpha"},
        // The switch publishes what it read and put on: the next frame knows of it.
        {[&] { console("ChangePreset"); }, "just after a switch to Alpha", "Next preset: Bravo"},
        {[&] { host().runGameStep(); }, "a switch to Alpha", "Next preset: Bravo"},
        {[&] { click("Bravo"); }, "Bravo unticked", "Next preset: Charlie"},
        {[&] { click("Enable plugin"); }, "plugin off", "Plugin off: Change Preset does nothing"},
        {[&] { console("rv_enabled 1"); }, "plugin on", "Next preset: Charlie"},
        {[&] { click("Uncheck All"); }, "nothing ticked", "Next preset: none, nothing is ticked"},
        {[&] { click("Delta"); }, "Delta alone", "Next preset: Delta"},
        {[&] {
             host().setLoadoutSaveAvailable(false);
             reopenPage();
             click("Charlie");
         },
         "the game has no presets loaded", "Next preset: none until the game has loaded your presets"},
    };
    for (const auto& s : steps) {
        s.step();
        page().frame();
        auto shown = lines();
        auto line = std::find_if(shown.begin(), shown.end(), [](const std::string& l) {
            return l.rfind("Next", 0) == 0 || l.rfind("Plugin off: Change", 0) == 0;
        });
        if (s.line) {
            ASSERT_NE(line, shown.end()) << s.name;
            EXPECT_EQ(*line, s.line) << s.name;
        } else {
            EXPECT_EQ(line, shown.end()) << s.name;
        }
    }
}

// The count follows every change of the ticks and of the list: clicks on the page,
// its buttons, and a garage the game changes.
TEST_F(PageFilter, CountFollowsClicksButtonsAndTheGarage)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    click("Uncheck All");
    const struct {
        const char* click; // nullptr: the game adds a preset
        const char* count;
        const char* warning;
    } steps[] = {
        {"Bravo", "1 of 3 presets ticked", "Only one preset is ticked: each switch puts on Bravo"},
        {"Charlie", "2 of 3 presets ticked", nullptr},
        {"Bravo", "1 of 3 presets ticked", "Only one preset is ticked: each switch puts on Charlie"},
        {nullptr, "2 of 4 presets ticked", nullptr}, // a new preset comes in ticked
        {"Uncheck All", "0 of 4 presets ticked", "No preset is ticked: nothing will be switched"},
        {"Check All", "4 of 4 presets ticked", nullptr},
    };
    for (const auto& step : steps) {
        std::string name = step.click ? step.click : "a new preset";
        if (step.click) {
            click(step.click);
        } else {
            host().addPreset("Delta");
            raise("listeners");
        }
        page().frame();
        auto shown = presetPart();
        ASSERT_GE(shown.size(), 2u) << name;
        EXPECT_EQ(shown[0], step.count) << name;
        EXPECT_EQ(shown[1], step.warning ? step.warning : "{ e.g. -test,blue } Filter (?)") << name;
    }
}

// The game renames a preset: the list keeps its length, and the count follows the
// new names.
TEST_F(PageFilter, CountFollowsARenameThatKeepsTheLength)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    click("Bravo");
    page().frame();
    EXPECT_EQ(presetPart().at(0), "2 of 3 presets ticked");
    host().renamePreset(2, "Aardvark"); // sorts first now; a new name comes in ticked
    raise("rename");
    page().frame();
    EXPECT_EQ(presetPart().at(0), "2 of 3 presets ticked");
    host().renamePreset(0, "Bravo"); // shares the unticked name
    raise("rename");
    page().frame();
    EXPECT_EQ(presetPart().at(0), "1 of 3 presets ticked");
}

// A click on the page changes the ticks, and a stored text arrives before the next
// frame: that frame counts the ticks as both left them.
TEST_F(PageFilter, CountAfterAClickAndAStoredTextBeforeTheNextFrame)
{
    const struct {
        const char* ticksBefore;
        const char* filter; // typed before the click, or nullptr
        const char* click;
        const char* store;
        const char* count;
    } table[] = {
        {"111", nullptr, "Alpha", "110", "2 of 3 presets ticked"},
        {"000", nullptr, "Check All", "100", "1 of 3 presets ticked"},
        {"111", nullptr, "Uncheck All", "011", "2 of 3 presets ticked"},
        {"111", "al", "Uncheck Shown", "101", "2 of 3 presets ticked"},
    };
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    for (const auto& row : table) {
        console(std::string("PresetStore ") + row.ticksBefore);
        type("Filter", row.filter ? row.filter : "");
        page().frame();
        click(row.click);
        console(std::string("PresetStore ") + row.store);
        page().frame();
        EXPECT_THAT(presetPart(), testing::Contains(row.count)) << row.click;
    }
}

// Changes of the selection one by one (a stored text applied position by position)
// and then as many rebuilds of the list, all before the next frame: the count says
// what they made together.
TEST_F(PageFilter, CountAfterAStoredTextAndRebuildsBeforeTheNextFrame)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    page().frame();
    ASSERT_THAT(presetPart(), testing::Contains("3 of 3 presets ticked"));
    console("PresetStore 010");
    raise("listeners", 3);
    page().frame();
    EXPECT_THAT(presetPart(), testing::Contains("1 of 3 presets ticked"));
}

// The frame in which the filter's text changes already shows what the new text lets
// through, and the frames after it keep showing it.
TEST_F(PageFilter, TheFrameOfAKeyTypedShowsWhatTheFilterLetsThrough)
{
    host().setGarage({"Alpha", "Bravo", "Alpine"});
    load();
    click("Filter"); // the box takes the keys
    io().AddInputCharactersUTF8("al");
    page().frame();
    auto part = presetPart();
    // The box's own text in the capture may lag its edit by a frame; the list may not.
    auto box = std::find_if(part.begin(), part.end(),
                            [](const std::string& l) { return l.find("} Filter (?)") != std::string::npos; });
    ASSERT_NE(box, part.end());
    ASSERT_GE(part.end() - box, 4);
    EXPECT_EQ(std::vector<std::string>(box + 1, box + 4),
              (std::vector<std::string>{"2 of 3 shown", "[x] Alpha", "[x] Alpine"}));
    page().frame();
    auto after = presetPart();
    EXPECT_EQ(std::vector<std::string>(after.end() - 5, after.end()),
              std::vector<std::string>(part.end() - 5, part.end()));
}

TEST_F(PageFilter, FilterShowsOnlyThePresetsWhoseNamesPass)
{
    const struct {
        const char* filter;
        const char* shown;             // the line under the box
        std::vector<std::string> list; // the lines inside the region
    } table[] = {
        {"al", "2 of 5 shown", {"[x] Alpha", "[x] Alpine"}},
        {"AL", "2 of 5 shown", {"[x] Alpha", "[x] Alpine"}},
        {"-al", "3 of 5 shown", {"[x] Bravo", "[x] Charlie", "[x] Delta"}},
        {"al,char", "3 of 5 shown", {"[x] Alpha", "[x] Charlie", "[x] Alpine"}},
        {"zzz", "0 of 5 shown", {"No preset matches the filter"}},
        {"", "5 of 5 shown", {"[x] Alpha", "[x] Bravo", "[x] Charlie", "[x] Alpine", "[x] Delta"}},
    };
    host().setGarage({"Alpha", "Bravo", "Charlie", "Alpine", "Delta"});
    load();
    for (const auto& row : table) {
        type("Filter", row.filter);
        page().frame();
        std::vector<std::string> want = {"5 of 5 presets ticked", fmt::format("{{ {} }} Filter (?)", row.filter)};
        if (*row.filter == '\0')
            want.back() = "{ e.g. -test,blue } Filter (?)"; // the hint, while the box is empty
        want.push_back(row.shown);
        want.insert(want.end(), row.list.begin(), row.list.end());
        // The buttons for the shown presets stand on their own row, worked only while a
        // filter is typed.
        want.insert(want.end(), {"[ Check Shown ] [ Uncheck Shown ]", "[ Check All ] [ Uncheck All ]"});
        EXPECT_EQ(presetPart(), want) << row.filter;
    }
}

// Check Shown and Uncheck Shown change the shown presets and no other; Check All and
// Uncheck All still act on every preset. What reaches PresetStore at unload says so.
TEST_F(PageFilter, CheckShownAndUncheckShownChangeOnlyTheShownPresets)
{
    host().setGarage({"Alpha", "Bravo", "Charlie", "Alpine", "Delta", "Alpha"});
    load();
    type("Filter", "al");
    click("Uncheck Shown");
    type("Filter", "zzz");
    click("Check Shown"); // shows nothing, changes nothing
    page().frame();
    EXPECT_THAT(presetPart(), testing::Contains("3 of 6 presets ticked"));
    unloadPlugin();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "011010");

    load();
    type("Filter", "e");
    click("Check Shown"); // Charlie, Alpine, Delta
    type("Filter", "-a");
    click("Uncheck Shown"); // every name holds an "a"
    unloadPlugin();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "011110");

    load();
    type("Filter", "r");
    click("Uncheck All");
    unloadPlugin();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "000000");
}

// A name with a line break makes a taller line: under a filter too, every shown
// line is where the player sees it and takes its own click.
TEST_F(PageFilter, NamesWithALineBreakUnderAFilter)
{
    std::vector<std::string> garage;
    for (int i = 1; i <= 120; ++i)
        garage.push_back("Preset " + std::to_string(i));
    garage[9] = "Tall 10\nline";
    garage[40] = "Tall 41\nof\nthree";
    garage[41] = "Tall 42\nright after";
    garage[100] = "Tall 101\nand on";
    garage[110] = "Tall 111 with##\nits id";
    host().setGarage(garage);
    load();
    type("Filter", "1");
    std::vector<std::string> shown;
    for (const auto& name : garage)
        if (name.find('1') != std::string::npos)
            shown.push_back(name);
    for (const auto& name : shown)
        click(name);
    std::vector<std::string> unticked;
    const auto flags = selectionEntries(rotavo());
    for (const auto& name : garage)
        if (!flags.at(name))
            unticked.push_back(name);
    EXPECT_EQ(unticked, shown);

    // A filter that passes a name by its second line only.
    type("Filter", "right after");
    page().frame();
    auto part = presetPart();
    EXPECT_EQ(std::vector<std::string>(part.begin() + 2, part.end()),
              (std::vector<std::string>{"1 of 120 shown", "[x] Tall 42", "right after",
                                        "[ Check Shown ] [ Uncheck Shown ]", "[ Check All ] [ Uncheck All ]"}));
}

// The game rebuilds the list while a filter is typed in: the page shows the new
// list's passing names at once.
TEST_F(PageFilter, FilterFollowsTheListTheGameRebuilds)
{
    host().setGarage({"Alpha", "Bravo", "Alpine"});
    load();
    type("Filter", "al");
    const struct {
        std::vector<std::string> garage;
        std::vector<std::string> list; // under the box
    } table[] = {
        {{"Bravo", "Alpine"}, {"1 of 2 shown", "[x] Alpine"}},
        {{"Charlie"}, {"0 of 1 shown", "No preset matches the filter"}},
        {{"Alpha", "Charlie", "Alpha", "Alpine"}, {"3 of 4 shown", "[x] Alpha", "[x] Alpha", "[x] Alpine"}},
        // A garage with no presets, such as a profile reloading, leaves the list.
        {{}, {"3 of 4 shown", "[x] Alpha", "[x] Alpha", "[x] Alpine"}},
    };
    for (const auto& row : table) {
        host().setGarage(row.garage);
        raise("listeners");
        page().frame();
        auto part = presetPart();
        auto box = std::find(part.begin(), part.end(), "{ al } Filter (?)");
        ASSERT_NE(box, part.end());
        EXPECT_EQ(std::vector<std::string>(box + 1, part.end() - 2), row.list);
    }
}

// The keyboard reaches the filter box with Tab, and the shown list below it with
// the arrows: Space enters the region and ticks, Down skips what the filter hides.
TEST_F(PageFilter, KeyboardReachesTheFilterBoxAndTheList)
{
    host().setGarage({"Alpha", "Bravo", "Alpine"});
    load();
    page().frame();
    io().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::SetCurrentContext(page().context());
    const ImGuiContext& g = *page().context();
    const ImGuiID filterBox = page().pageWindow()->GetID("Filter");
    for (int tabs = 0; g.ActiveId != filterBox; ++tabs) {
        ASSERT_LT(tabs, 10) << "Tab does not reach the filter box";
        press(ImGuiKey_Tab);
    }
    io().AddInputCharactersUTF8("al");
    page().draw(false);
    press(ImGuiKey_KeyPadEnter);
    ASSERT_EQ(g.ActiveId, 0u);
    ASSERT_EQ(g.NavId, filterBox);

    press(ImGuiKey_DownArrow); // onto the region
    press(ImGuiKey_Space);     // into it, on its first shown line
    ASSERT_EQ(g.NavWindow, page().presetMenuWindow());
    press(ImGuiKey_Space);
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Space);
    EXPECT_EQ(selectionEntries(rotavo()),
              (std::map<std::string, bool>{{"Alpha", false}, {"Alpine", false}, {"Bravo", true}}));
    io().ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    page().frame();
    EXPECT_THAT(presetPart(), testing::Contains("{ al } Filter (?)"));
}

} // namespace

// The page makes no game call while it draws, whatever it shows: a real host draws
// it while the game thread runs.
TEST_F(PageFilter, DrawingMakesNoGameCall)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    for (const char* mode : {"ChangeMode 0", "ChangeMode 1"}) {
        console(mode);
        page().frame(); // first drawn, or drawn again after the console line
        reopenPage();
        page().frame();
        page().frame();
        EXPECT_EQ(host().gameCallsWhileDrawing(), 0u) << mode;
    }
}

// Presets moved in the game raise no event: the page opened again reads the garage,
// and its line names what the switch then puts on.
TEST_F(PageFilter, NextPresetLineFollowsPresetsMovedWithoutAnEvent)
{
    host().setGarage({"Alpha", "Bravo", "Charlie", "Delta"});
    load();
    console("PresetStore 1010");
    console("ChangeMode 1");
    host().equipPreset(1);
    reopenPage();
    EXPECT_EQ(nextLine(), "Next preset: Charlie");
    host().movePreset(2, 0); // Charlie, Alpha, Bravo, Delta
    host().equipPreset(2);   // Bravo, by hand
    reopenPage();
    EXPECT_EQ(nextLine(), "Next preset: Charlie");
    console("ChangePreset");
    EXPECT_EQ(host().presetNames()[size_t(host().equippedIndex())], "Charlie");
    EXPECT_EQ(nextLine(), "Next preset: Alpha") << "the switch's own read, with what it put on";
    host().runGameStep();
    EXPECT_EQ(nextLine(), "Next preset: Alpha");
}

// The page draws the list with it locked: the game thread, which rebuilds the list,
// waits for the frame. The filter box asks the host's clipboard for a paste while it
// is drawn, in the middle of the list's part of the page; from there another thread
// tries to take the list.
TEST_F(PageFilter, TheListStaysLockedWhileThePageDrawsIt)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    page().frame();
    const ImRect box = locate("Filter");
    page().clickAt(box.GetCenter()); // the box keeps the keyboard
    ASSERT_NE(page().context()->ActiveId, 0u) << "the click left the filter box";
    struct Probe {
        rotavo::Rotavo* owner = nullptr;
        bool asked = false;
        bool waited = false; // the other thread was still waiting when the paste ended
        std::future<void> other;
    } probe;
    probe.owner = &rotavo();
    io().ClipboardUserData = &probe;
    io().GetClipboardTextFn = [](void* data) -> const char* {
        auto& p = *static_cast<Probe*>(data);
        p.asked = true;
        p.other = std::async(std::launch::async, [owner = p.owner] { listedNames(*owner); });
        p.waited = p.other.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
        return "";
    };
    page().pressKey(ImGuiKey_V, true);
    ASSERT_TRUE(probe.asked) << "the filter box asked for no paste";
    probe.other.wait();
    EXPECT_TRUE(probe.waited) << "the list was taken while the page drew it";
}

// A host that draws the page twice in each frame.
class DrawnTwice : public Corvex::Plugin::PluginSettingsWindow {
public:
    explicit DrawnTwice(Corvex::Plugin::PluginSettingsWindow& page) : page_(page) {}
    void RenderSettings() override
    {
        page_.RenderSettings();
        page_.RenderSettings();
    }
    std::string GetMenuTitle() override { return page_.GetMenuTitle(); }
    void SetUiContext(uintptr_t ctx) override { page_.SetUiContext(ctx); }

private:
    Corvex::Plugin::PluginSettingsWindow& page_;
};

// While the page is drawn, every frame is answered by a read of the garage at the game
// thread's next step, however the host draws it: twice in a frame, or with the game
// thread taking 1, 5 or 50 steps between two frames. The lines never wait for it:
// they show the latest read, and the read after a frame shows in the next one. A
// page no longer drawn costs no read.
TEST_F(PageFilter, EveryFrameIsAnsweredByAReadAtTheNextStep)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("ChangeMode 1");
    DrawnTwice twice(*plugin().settingsWindow());
    corvex::sim::HeadlessPage doubled(twice);
    auto next = [&] {
        for (const auto& l : doubled.last().lines)
            if (l.rfind("Next", 0) == 0)
                return l;
        return std::string();
    };
    doubled.frame();
    EXPECT_EQ(host().queuedTasks(), 1u) << "drawn twice in its first frame";
    EXPECT_EQ(next(), "Next preset: Bravo") << "the read of the garage made at load";
    for (int stepsPerFrame : {1, 5, 50}) {
        SCOPED_TRACE(std::to_string(stepsPerFrame) + " steps a frame");
        for (int frame = 0; frame < 4; ++frame) {
            // Put on by hand, with no event, just before the frame.
            const int worn = frame % 3;
            ASSERT_TRUE(host().equipPreset(worn));
            doubled.frame();
            const uint64_t readsBefore = host().presetListReads();
            for (int step = 0; step < stepsPerFrame; ++step)
                host().runGameStep();
            EXPECT_EQ(host().presetListReads() - readsBefore, 1u) << "one read for the frame, none after it";
            doubled.frame();
            EXPECT_EQ(next(), "Next preset: " + host().presetNames()[size_t((worn + 1) % 3)]) << frame;
        }
    }
    // Not drawn while the game goes on: once the last frame is answered, the chain of
    // reads ends at the next step, having read nothing, and a frame starts it again.
    host().runGameStep();
    const uint64_t readsBefore = host().presetListReads();
    for (int step = 0; step < 20; ++step)
        host().runGameStep();
    EXPECT_EQ(host().presetListReads(), readsBefore);
    EXPECT_EQ(host().queuedTasks(), 0u);
    doubled.frame();
    EXPECT_EQ(host().queuedTasks(), 1u);
}

// A preset put on by hand raises no event: the line shows it after the game thread's
// next step, the page kept open.
TEST_F(PageFilter, PresetEquippedByHandShowsAfterTheNextStep)
{
    host().setGarage({"Alpha", "Bravo", "Charlie", "Delta"});
    load();
    console("PresetStore 1110");
    console("ChangeMode 1");
    EXPECT_EQ(nextLine(), "Next preset: Bravo"); // from the read made at load
    host().runGameStep();                        // the read the page asked for when first drawn
    EXPECT_EQ(nextLine(), "Next preset: Bravo");
    const struct {
        int worn;
        const char* line;
    } table[] = {{1, "Next preset: Charlie"}, {3, "Next preset: Alpha"}, {2, "Next preset: Alpha"}};
    for (const auto& row : table) {
        ASSERT_TRUE(host().equipPreset(row.worn));
        host().runGameStep();
        EXPECT_EQ(nextLine(), row.line) << row.worn;
        EXPECT_EQ(host().queuedTasks(), 1u) << "one read queued while the page is drawn";
    }
}

namespace {

using PageFilterHeights = PageFilter;

// A name with a line break keeps its taller line under a filter, also when names the
// filter hides stand before it: the filtered list is as tall as the same names listed
// alone, unfiltered, whatever the list's clipper does not draw.
TEST_F(PageFilterHeights, AFilteredListIsAsTallAsItsNamesListedAlone)
{
    std::vector<std::string> shown;
    shown.push_back("Tall\nline");
    for (int i = 1; i <= 60; ++i)
        shown.push_back("Preset " + std::to_string(i));
    shown[30] = "Tall again\nline";
    auto contentHeight = [&](const std::vector<std::string>& garage, const char* filter) {
        host().setGarage(garage);
        load();
        type("Filter", filter);
        page().frame();
        page().frame();
        ImGui::SetCurrentContext(page().context());
        const float height = page().presetMenuWindow()->ContentSize.y;
        page_.reset();
        unload();
        return height;
    };
    std::vector<std::string> withHidden = {"Zulu", "Kilo", "Oscar"};
    withHidden.insert(withHidden.end(), shown.begin(), shown.end());
    const float alone = contentHeight(shown, "");
    EXPECT_EQ(contentHeight(withHidden, "e"), alone); // "e": every shown name, none of the three before
    EXPECT_EQ(contentHeight(shown, "e"), alone);
}

} // namespace
