// The preset list submits only the lines in view (Dear ImGui's list clipper), and
// the user still reaches every line: by a click, the mouse wheel, the scroll bar,
// the keyboard and the gamepad. Frames here are drawn without the host's text
// capture, since a capture makes Dear ImGui submit every line.

#include <algorithm>
#include <cfloat>
#include <map>

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

std::vector<std::string> garageOf(int n)
{
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i)
        names.push_back("Preset " + std::to_string(i));
    return names;
}

class PageClipping : public PageTest {
protected:
    void loadGarage(const std::vector<std::string>& garage)
    {
        host().setGarage(garage);
        load();
        page().frame();
        plainFrame();
        ImGui::SetCurrentContext(page().context());
    }

    ImGuiIO& io() { return page().context()->IO; }
    ImGuiWindow* region() { return page().presetMenuWindow(); }

    // One frame of the host's window with no text capture, the mouse and keys as set in io().
    void plainFrame()
    {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(page().context());
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("Rotavo", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        plugin().settingsWindow()->RenderSettings();
        ImGui::End();
        ImGui::Render();
        ImGui::SetCurrentContext(previous);
    }

    void press(ImGuiKey key)
    {
        io().KeysDown[key] = true;
        plainFrame();
        io().KeysDown[key] = false;
        plainFrame();
    }

    void pressPad(ImGuiNavInput input)
    {
        io().NavInputs[input] = 1.0f;
        plainFrame();
        io().NavInputs[input] = 0.0f;
        plainFrame();
    }

    void mouseClickAt(ImVec2 pos)
    {
        io().MousePos = pos;
        plainFrame();
        io().MouseDown[0] = true;
        plainFrame();
        io().MouseDown[0] = false;
        plainFrame();
        io().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        plainFrame();
    }

    void wheel(float notches)
    {
        io().MousePos = region()->InnerRect.GetCenter();
        io().MouseWheel = notches;
        plainFrame();
        io().MouseWheel = 0.0f;
        plainFrame(); // the scroll asked for applies in this frame
        io().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }

    // Whether the last frame submitted line `line`: an active id is kept alive only by
    // its item, and the clipper does not keep the active item in range.
    bool submitted(size_t line)
    {
        ImGui::SetActiveID(presetLineId(line), region());
        page().context()->ActiveIdMouseButton = 0; // as a press would leave it
        plainFrame();
        bool alive = page().context()->ActiveIdIsAlive == presetLineId(line);
        ImGui::ClearActiveID();
        return alive;
    }

    // The line of one-line names under a point of the region: lines are one frame high
    // with item spacing, from the top of the region's content.
    int lineAt(float y)
    {
        const float top = region()->Pos.y + region()->WindowPadding.y - region()->Scroll.y;
        return int((y - top) / ImGui::GetFrameHeightWithSpacing());
    }
    ImVec2 boxOfLine(int line)
    {
        const float top = region()->Pos.y + region()->WindowPadding.y - region()->Scroll.y;
        return ImVec2(region()->Pos.x + region()->WindowPadding.x + 6.0f,
                      top + float(line) * ImGui::GetFrameHeightWithSpacing() + ImGui::GetFrameHeight() * 0.5f);
    }

    std::vector<std::string> unticked()
    {
        std::vector<std::string> out;
        const auto flags = selectionEntries(rotavo()); // a copy: taken once, not per name
        for (const auto& name : listedNames(rotavo()))
            if (!flags.at(name))
                out.push_back(name);
        return out;
    }
};

TEST_F(PageClipping, OnlyTheLinesInViewAreSubmitted)
{
    loadGarage(garageOf(10000));
    // Whether each line from the top is submitted: a run of the lines in view, then none.
    auto firstLines = [&](int from, int count) { // "Preset N" is line N - 1
        std::vector<bool> out;
        for (int i = from; i < from + count; ++i)
            out.push_back(submitted(size_t(i - 1)));
        return out;
    };
    std::vector<bool> top = firstLines(1, 30);
    int inView = int(std::find(top.begin(), top.end(), false) - top.begin());
    EXPECT_GE(inView, 12); // 300 high, 23 a line
    EXPECT_LE(inView, 14);
    EXPECT_EQ(std::count(top.begin(), top.end(), true), inView) << "a line below the view was submitted";
    EXPECT_FALSE(submitted(4999));
    EXPECT_FALSE(submitted(9999));

    ImGui::SetScrollY(region(), region()->ScrollMax.y);
    plainFrame();
    std::vector<bool> bottom = firstLines(9971, 30);
    EXPECT_EQ(std::count(bottom.begin(), bottom.end(), true), inView);
    EXPECT_TRUE(bottom.back()) << "the last line is in view";
    EXPECT_FALSE(submitted(4999));
}

// A name with a line break at the top of the list makes only its own line taller:
// the lines the clipper places below it keep one line's height.
TEST_F(PageClipping, TallFirstLineLeavesTheOthersTheirHeight)
{
    auto garage = garageOf(200);
    garage[0] = "First\nof all";
    loadGarage(garage);
    plainFrame();
    const float line = ImGui::GetFrameHeightWithSpacing();
    EXPECT_GT(region()->ContentSize.y, 199 * line);
    EXPECT_LT(region()->ContentSize.y, 201 * line);
}

TEST_F(PageClipping, ClickReachesTheFirstMiddleAndLastOfTenThousand)
{
    loadGarage(garageOf(10000));
    for (const char* name : {"Preset 10000", "Preset 5000", "Preset 1"})
        click(name);
    EXPECT_EQ(unticked(), (std::vector<std::string>{"Preset 1", "Preset 5000", "Preset 10000"}));
}

TEST_F(PageClipping, WheelAndScrollBarReachTheFirstMiddleAndLastOfTenThousand)
{
    loadGarage(garageOf(10000));
    ImGuiWindow* list = region();
    ASSERT_NE(list, nullptr);
    // Clicks the line in the middle of the view (or the last line) with the mouse alone,
    // and checks the line under the mouse is the one that changed.
    std::vector<std::string> want;
    auto clickLineInView = [&](bool last) {
        int line = last ? 9999 : lineAt(list->InnerRect.GetCenter().y);
        ImVec2 at = boxOfLine(line);
        ASSERT_TRUE(list->InnerClipRect.Contains(at)) << line;
        mouseClickAt(at);
        std::string name = "Preset " + std::to_string(line + 1);
        auto it = std::find(want.begin(), want.end(), name); // a second click ticks it again
        if (it != want.end())
            want.erase(it);
        else
            want.push_back(name);
        std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(7)) < std::stoi(b.substr(7));
        });
        EXPECT_EQ(unticked(), want) << "under the mouse: line " << line;
    };

    // The wheel: 65 pixels a notch here.
    wheel(-1770.0f);
    EXPECT_NEAR(list->Scroll.y, 1770.0f * 65.0f, 1.0f);
    clickLineInView(false);
    EXPECT_NEAR(double(lineAt(list->InnerRect.GetCenter().y)), 5000.0, 20.0);
    wheel(-100000.0f);
    EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
    clickLineInView(true);
    wheel(100000.0f);
    EXPECT_EQ(list->Scroll.y, 0.0f);
    clickLineInView(false);

    // The scroll bar: a press on its track brings the grab there. The track is inset
    // 3 pixels into the bar; a press 2 pixels inside the track's ends reaches them.
    ImRect bar = ImGui::GetWindowScrollbarRect(list, ImGuiAxis_Y);
    for (float at : {0.5f, 1.0f, 0.0f}) {
        ImVec2 pos(bar.GetCenter().x,
                   at == 1.0f       ? bar.Max.y - 5.0f
                       : at == 0.0f ? bar.Min.y + 5.0f
                                    : bar.GetCenter().y);
        mouseClickAt(pos);
        if (at == 1.0f) {
            EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
            clickLineInView(true);
        } else {
            EXPECT_NEAR(list->Scroll.y, at * list->ScrollMax.y, 0.02f * list->ScrollMax.y);
            clickLineInView(false);
        }
    }
    EXPECT_EQ(want.size(), 2u); // the middle lines reached by the wheel and by the bar
}

TEST_F(PageClipping, KeysAndGamepadReachTheFirstMiddleAndLastOfTenThousand)
{
    loadGarage(garageOf(10000));
    std::map<ImGuiID, int> lineOfId;
    for (int i = 0; i < 10000; ++i)
        lineOfId[presetLineId(size_t(i))] = i;
    auto navLine = [&] {
        auto it = lineOfId.find(page().context()->NavId);
        return it == lineOfId.end() ? -1 : it->second;
    };
    // The navigation item is in view, and Space toggles it from its real flag.
    auto toggleHere = [&](int line) {
        ASSERT_EQ(navLine(), line);
        ImRect rect = ImGui::WindowRectRelToAbs(region(), region()->NavRectRel[ImGuiNavLayer_Main]);
        EXPECT_TRUE(region()->InnerClipRect.Contains(rect)) << "line " << line << " is out of view";
        std::string name = "Preset " + std::to_string(line + 1);
        bool before = selectionEntries(rotavo()).at(name);
        press(ImGuiKey_Space);
        EXPECT_EQ(selectionEntries(rotavo()).at(name), !before) << name;
    };

    click("Preset 1"); // unticks it and puts navigation in the list
    io().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    for (int i = 0; i < 20; ++i)
        press(ImGuiKey_DownArrow);
    toggleHere(20);
    while (navLine() >= 0 && navLine() < 4990)
        press(ImGuiKey_PageDown);
    while (navLine() > 4999)
        press(ImGuiKey_UpArrow);
    while (navLine() >= 0 && navLine() < 4999)
        press(ImGuiKey_DownArrow);
    toggleHere(4999);
    press(ImGuiKey_End);
    toggleHere(9999);
    for (int i = 0; i < 3; ++i)
        press(ImGuiKey_UpArrow);
    toggleHere(9996);
    while (navLine() > 0 && navLine() > 5050)
        press(ImGuiKey_PageUp);
    EXPECT_LT(navLine(), 5060);
    EXPECT_GT(navLine(), 4900);
    press(ImGuiKey_Home);
    toggleHere(0); // ticks Preset 1 again

    // The gamepad's pad moves the same way; its Activate toggles.
    io().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    io().BackendFlags |= ImGuiBackendFlags_HasGamepad;
    for (int i = 0; i < 15; ++i)
        pressPad(ImGuiNavInput_DpadDown);
    ASSERT_EQ(navLine(), 15);
    pressPad(ImGuiNavInput_Activate);

    EXPECT_EQ(unticked(),
              (std::vector<std::string>{"Preset 16", "Preset 21", "Preset 5000", "Preset 9997", "Preset 10000"}));
}

// The navigation item keeps its place in Dear ImGui when scrolled out of the
// region, and the keyboard can still toggle it there: it must get its real flag.
TEST_F(PageClipping, ScrolledAwayNavigationItemToggledFromItsRealFlag)
{
    loadGarage(garageOf(40));
    console("PresetStore 0");
    click("Preset 2"); // unticks it, and puts the navigation in the region
    io().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    press(ImGuiKey_UpArrow); // the keyboard takes Preset 1 as the navigation item
    ASSERT_EQ(page().context()->NavId, presetLineId(0));
    ImGui::SetScrollY(region(), region()->ScrollMax.y);
    plainFrame();
    ASSERT_GT(region()->Scroll.y, 100.0f); // Preset 1 is out of sight above

    press(ImGuiKey_Space);
    EXPECT_TRUE(selectionEntries(rotavo()).at("Preset 1")); // toggled from its real flag, unticked
    EXPECT_EQ(unticked(), (std::vector<std::string>{"Preset 2"}));
}

// Names with a line break make taller lines, which the clipper cannot place by
// the height of one line: every line stays where it is drawn, reachable and clickable.
class TallLines : public PageClipping {
protected:
    std::vector<std::string> garage_;
    void SetUp() override
    {
        PageClipping::SetUp();
        garage_ = garageOf(120);
        garage_[2] = "Two\nlines";
        garage_[50] = "Three\nline\nname";
        garage_[51] = "Back\nto back";
        garage_[80] = "Shown##\nafter its id";
        garage_[119] = "Last\nof all";
        loadGarage(garage_);
    }
};

TEST_F(TallLines, EveryLineTakesItsOwnClick)
{
    for (size_t i = 0; i < garage_.size(); ++i) {
        click(garage_[i]);
        std::vector<std::string> want(garage_.begin(), garage_.begin() + long(i) + 1);
        ASSERT_EQ(unticked(), want) << "after a click on line " << i;
    }
}

TEST_F(TallLines, KeysWalkEveryLineBothWaysAndEachIsInView)
{
    std::map<ImGuiID, int> lineOfId;
    for (size_t i = 0; i < garage_.size(); ++i)
        lineOfId[presetLineId(i)] = int(i);
    auto navInView = [&](int line) {
        auto it = lineOfId.find(page().context()->NavId);
        ASSERT_NE(it, lineOfId.end()) << "before line " << line;
        ASSERT_EQ(it->second, line);
        ImRect rect = ImGui::WindowRectRelToAbs(region(), region()->NavRectRel[ImGuiNavLayer_Main]);
        EXPECT_TRUE(region()->InnerClipRect.Contains(rect)) << "line " << line << " is out of view";
    };
    click(garage_[0]);
    io().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    navInView(0);
    for (int line = 1; line < 120; ++line) {
        press(ImGuiKey_DownArrow);
        navInView(line);
    }
    for (int line = 118; line >= 0; --line) {
        press(ImGuiKey_UpArrow);
        navInView(line);
    }
    press(ImGuiKey_End);
    navInView(119);
    press(ImGuiKey_Space);
    EXPECT_EQ(unticked(), (std::vector<std::string>{garage_[0], garage_[119]}));
}

} // namespace
