// corvex-sim's `click-line N`: the check box of preset N's line of the settings page,
// reached by the line's place in the list whatever its name, scrolled into view in a
// list that draws only the lines in view, and refused, saying why, for a preset the
// garage lacks or a line the page does not show.

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>

#include "headless_page.h"
#include "script.h"
#include "support/plugin_fixture.h"

namespace {

using rotavo_test::PluginTest;

// stem1tail, stem2tail, ... stemNtail.
std::vector<std::string> numbered(const std::string& stem, int n, const std::string& tail = "")
{
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i)
        names.push_back(stem + std::to_string(i) + tail);
    return names;
}

// `tall` names with a line break, then `short` of one line.
std::vector<std::string> tallThenShort(int tall, int short_)
{
    std::vector<std::string> names = numbered("Tall ", tall, "\nsecond line");
    for (const auto& name : numbered("Short ", short_))
        names.push_back(name);
    return names;
}

// PresetStore with every preset ticked but those at `unticked`.
std::string keptWithout(size_t presets, const std::vector<size_t>& unticked)
{
    std::string digits(presets, '1');
    for (size_t i : unticked)
        digits[i] = '0';
    return digits;
}

class ClickLine : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        sim_.pluginPath = rotavo_test::modulePath();
        sim_.dataDir = data_.path();
        sim_.out = &out_;
    }
    void TearDown() override
    {
        // The plugin goes before the host's context it draws into, and both before the host's reset.
        std::string error;
        if (sim_.plugin)
            sim_.unloadPlugin(error);
        sim_.page.reset();
        PluginTest::TearDown();
    }

    // Runs a script line; the error it stops at, empty when it ran.
    std::string run(const std::string& line)
    {
        std::string error;
        if (!corvex::sim::runLine(sim_, line, error))
            return error.empty() ? "(an error without a reason)" : error;
        return {};
    }

    // A fresh host and data folder with `garage`, the plugin loaded with every preset
    // ticked, the page drawn.
    void start(const std::vector<std::string>& garage)
    {
        std::string error;
        if (sim_.plugin)
            sim_.unloadPlugin(error);
        std::filesystem::remove(data_.path() / "config.cfg");
        host().reset();
        host().setDataDir(data_.path());
        host().setGarage(garage);
        ASSERT_EQ(run("load"), "");
        ASSERT_EQ(run("frame"), "");
    }

    // The ticks the plugin keeps, as written at its unload.
    std::string keptTicks()
    {
        EXPECT_EQ(run("unload"), "");
        return host().readKeptValues()["PresetStore"];
    }

    corvex::sim::SimContext sim_;
    std::ostringstream out_;
};

// Each row clicks lines in turn, then reads the ticks the plugin kept: exactly the
// lines clicked are unticked, whatever their names, wherever they are in the list,
// and whatever a filter leaves out above them.
TEST_F(ClickLine, UnticksExactlyTheLinesClicked)
{
    const struct {
        const char* what;
        std::vector<std::string> garage;
        std::vector<std::string> setup; // script lines before the clicks
        std::vector<size_t> clicked;
    } table[] = {
        {"an empty name", {"", "Alpha"}, {}, {0}},
        {"an empty name after one", {"Alpha", ""}, {}, {1}},
        {"a name Dear ImGui would hide", {"Alpha", "##", "Bravo"}, {}, {1}},
        {"the 150th of 200, out of view", numbered("Preset ", 200), {}, {149}},
        {"the last of 200, then the first", numbered("Preset ", 200), {}, {199, 0}},
        // Below 40 lines two lines high: further down than one box's height a line.
        {"the 151st of 200, below tall lines", tallThenShort(40, 160), {}, {150}},
        // The filter shows Preset 15 and Preset 150 to 159: line 154 is the fourth shown.
        {"a line under a filter", numbered("Preset ", 200), {"type Filter \"Preset 15\""}, {154}},
        // Preset 1, 10 to 19 and 100 to 200 shown: line 120 is the 33rd, far above its place.
        {"a line a filter moves up", numbered("Preset ", 200), {"type Filter \"Preset 1\""}, {120}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        start(row.garage);
        for (const auto& line : row.setup)
            ASSERT_EQ(run(line), "") << line;
        for (size_t n : row.clicked)
            EXPECT_EQ(run("click-line " + std::to_string(n)), "") << "line " << n;
        EXPECT_EQ(keptTicks(), keptWithout(row.garage.size(), row.clicked));
    }
}

// The click is the page's own: the frame after it shows the line unticked, and a
// second click on the same line ticks it again.
TEST_F(ClickLine, PageShowsTheClickAndASecondClickUndoesIt)
{
    start(numbered("Preset ", 200));
    ASSERT_EQ(run("click-line 149"), "");
    ASSERT_EQ(run("frame"), "");
    EXPECT_EQ(run("expect page \"[ ] Preset 150\""), "");
    EXPECT_EQ(run("expect page \"[x] Preset 149\""), "");
    EXPECT_EQ(run("expect page \"[x] Preset 151\""), "");
    EXPECT_EQ(sim_.failedExpects, 0) << out_.str();
    ASSERT_EQ(run("click-line 149"), "");
    EXPECT_EQ(keptTicks(), keptWithout(200, {}));
}

// A line that cannot be clicked is an error that says why, and ticks nothing.
TEST_F(ClickLine, RefusesAPresetTheGarageLacksOrALineThePageDoesNotShow)
{
    const struct {
        std::vector<std::string> garage;
        std::vector<std::string> setup;
        const char* line;
        const char* error;
    } table[] = {
        {{"Alpha", "Bravo"}, {}, "click-line 2", "the garage has no preset number 2: its presets are 0 to 1"},
        {{"Alpha", "Bravo"}, {}, "click-line -1", "the garage has no preset number -1: its presets are 0 to 1"},
        {{}, {}, "click-line 0", "the garage has no preset number 0: it is empty"},
        {{"Alpha", "Bravo"}, {}, "click-line one", "'one' is not a whole number"},
        {{"Alpha", "Bravo", "Charlie"},
         {"type Filter -bravo"},
         "click-line 1",
         "the preset list shows no line 1 (a filter may hide it)"},
        {{"Alpha", "Bravo"}, {"type Filter zzz"}, "click-line 0", "the preset list shows no line 0"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.line);
        start(row.garage);
        for (const auto& line : row.setup)
            ASSERT_EQ(run(line), "") << line;
        EXPECT_THAT(run(row.line), testing::HasSubstr(row.error));
        EXPECT_EQ(keptTicks(), keptWithout(row.garage.size(), {}));
    }
}

// A preset the garage has but whose line the plugin's list lacks (added without the
// game's event, so the plugin has not read it yet) is a line the page does not show.
TEST_F(ClickLine, PresetTheListHasNotCaughtUpWithIsNotShown)
{
    start({"Alpha", "Bravo"});
    host().addPreset("Charlie");
    EXPECT_THAT(run("click-line 2"), testing::HasSubstr("the preset list shows no line 2"));
}

} // namespace
