// The page looks a line's flag up only when Dear ImGui draws the line. Frames
// here are drawn without the host's text capture, since a capture makes Dear ImGui
// draw every line and would hide a wrong flag given to a line left out.

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

class PageClipping : public PageTest {
protected:
    // One frame of the host's window with no text capture.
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
};

// The navigation item keeps its place in Dear ImGui when scrolled out of the
// region, and the keyboard can still toggle it there: it must get its real flag.
TEST_F(PageClipping, ScrolledAwayNavigationItemToggledFromItsRealFlag)
{
    std::vector<std::string> garage;
    for (int i = 0; i < 40; ++i)
        garage.push_back("Preset " + std::to_string(i));
    host().setGarage(garage);
    load();
    console("PresetStore 0");
    click("Preset 1"); // unticks it, and puts the navigation in the region
    ImGuiIO& io = page().context()->IO;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    auto press = [&](ImGuiKey key) {
        io.KeysDown[key] = true;
        plainFrame();
        io.KeysDown[key] = false;
        plainFrame();
    };
    press(ImGuiKey_UpArrow); // the keyboard takes Preset 0 as the navigation item

    ImGuiWindow* region = page().presetMenuWindow();
    ASSERT_NE(region, nullptr);
    ImGui::SetCurrentContext(page().context());
    ASSERT_EQ(page().context()->NavId, region->GetIDNoKeepAlive("Preset 0"));
    ImGui::SetScrollY(region, region->ScrollMax.y);
    plainFrame();
    ASSERT_GT(region->Scroll.y, 100.0f); // Preset 0 is out of sight above

    press(ImGuiKey_Space);
    EXPECT_TRUE(rotavo().presetEnabled.at("Preset 0")); // toggled from its real flag, unticked
    EXPECT_FALSE(rotavo().presetEnabled.at("Preset 1"));
    for (int i = 2; i < 40; ++i)
        EXPECT_TRUE(rotavo().presetEnabled.at("Preset " + std::to_string(i))) << i;
}

} // namespace
