// What the page draws where a rule of the plugin's own is broken: built twice, as a
// test build (ROTAVO_ASSERTIONS: it stops there and says where) and as a player's
// build (it goes on, drawing only what is sure, and says nothing it does not know).

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless_page.h"
#include "settings_page/preset_lines.h"
#include "settings_page/preset_view.h"

namespace {

using namespace rotavo;

// A page holding only the preset region, drawing its lines through drawPresetLines.
class LinesPage : public Corvex::Plugin::PluginSettingsWindow {
public:
    size_t count = 0;
    std::vector<uint32_t> tallLines;
    std::function<bool(size_t)> drawLine;
    std::vector<size_t> asked; // the lines drawLine was asked for, last frame

    void RenderSettings() override
    {
        asked.clear();
        ImGui::BeginChild("PresetMenu", ImVec2(kPresetListWidth, kPresetListHeight), true, 0);
        drawPresetLines(count, tallLines, [&](size_t k) {
            asked.push_back(k);
            return drawLine(k);
        });
        ImGui::EndChild();
    }
    std::string GetMenuTitle() override { return "Lines"; }
    void SetUiContext(uintptr_t) override {}
};

bool checkbox(size_t k)
{
    bool flag = true;
    ImGui::Checkbox(("Preset " + std::to_string(k)).c_str(), &flag);
    return true;
}

// A taller line's index past the list: no line past it is asked for. A test build stops.
TEST(PresetLines, TallLineIndexPastTheListAsksForNoLinePastIt)
{
    LinesPage lines;
    lines.count = 3;
    lines.tallLines = {1, 7};
    lines.drawLine = checkbox;
    corvex::sim::HeadlessPage page(lines);
#ifdef ROTAVO_ASSERTIONS
    EXPECT_DEATH(
        {
            page.frame();
            page.frame();
        },
        "broken rule");
#else
    page.frame();
    EXPECT_EQ(lines.asked, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(page.last().lines, (std::vector<std::string>{"[x] Preset 0", "[x] Preset 1", "[x] Preset 2"}));
#endif
}

// A line with nothing sure to draw takes a placeholder of one line's height: the
// clipper places the lines it skips by the first one it measures, and one of no
// height stops it (or divides by zero where its checks are off).
TEST(PresetLines, LineWithNothingToDrawTakesAPlaceholderOfOneLinesHeight)
{
    for (size_t failing : {size_t(0), size_t(5)}) {
        SCOPED_TRACE(failing);
        LinesPage lines;
        lines.count = 100;
        lines.drawLine = [&](size_t k) { return k == failing ? false : checkbox(k); };
        corvex::sim::HeadlessPage page(lines);
        page.frame();
        page.frame(); // the region's size is that of what the frame before drew
        const auto& shown = page.last().lines;
        EXPECT_NE(std::find(shown.begin(), shown.end(), "(this preset cannot be shown)"), shown.end());
        ImGuiWindow* region = page.presetMenuWindow();
        ASSERT_NE(region, nullptr);
        ImGui::SetCurrentContext(page.context());
        const float lineHeight = ImGui::GetFrameHeightWithSpacing();
        // Every line, drawn or placed by the clipper, one line high.
        EXPECT_NEAR(region->ContentSize.y, 100 * lineHeight - page.context()->Style.ItemSpacing.y, 2.0f);
    }
}

} // namespace
