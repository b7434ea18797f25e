#pragma once

// A loaded plugin with the host's headless drawing pass over its settings page.

#include <memory>
#include <string>
#include <vector>

#include "support/plugin_state.h"
#include "headless_page.h"
#include "support/plugin_fixture.h"

namespace rotavo_test {

class PageTest : public PluginTest {
protected:
    void TearDown() override
    {
        // The plugin goes before the host's context it draws into, as in a host that owns it.
        plugin_.reset();
        page_.reset();
        PluginTest::TearDown();
    }

    rotavo::Rotavo& rotavo() { return static_cast<rotavo::Rotavo&>(plugin().plugin()); }

    // The host's drawing pass, drawing the page of the plugin loaded now.
    corvex::sim::HeadlessPage& page()
    {
        if (!page_)
            page_ = std::make_unique<corvex::sim::HeadlessPage>(*plugin().settingsWindow());
        else if (loaded())
            page_->setPage(*plugin().settingsWindow());
        return *page_;
    }

    // Unloads the plugin; the host's context stays, drawing no page until the next load.
    void unloadPlugin()
    {
        if (page_)
            page_->clearPage();
        unload();
    }

    // The page's first frame, then the game thread's step that answers the read of the
    // garage it asked for, then a frame that shows what that read found.
    void openPage()
    {
        page().frame();
        host().runGameStep();
        page().frame();
    }

    // `nth`: of equal texts, counted from the top.
    void click(const std::string& label, int nth = 1)
    {
        std::string error;
        ASSERT_TRUE(page().click(label, error, nth)) << error;
    }

    void hover(const std::string& label, int nth = 1)
    {
        std::string error;
        ASSERT_TRUE(page().hover(label, error, nth)) << error;
    }

    ImRect locate(const std::string& label)
    {
        std::string error;
        auto rect = page().locate(label, error);
        EXPECT_TRUE(rect) << error;
        return rect.value_or(ImRect());
    }

    // A text as the player sees it, for a click or a hover on the text itself.
    ImRect locateText(const std::string& text, int nth = 1)
    {
        std::string error;
        auto rect = page().locateText(text, error, nth);
        EXPECT_TRUE(rect) << error;
        return rect.value_or(ImRect());
    }

    // The last frame's capture without the blank line a separator leaves.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (const auto& line : page().last().lines)
            if (!line.empty())
                out.push_back(line);
        return out;
    }

    // Counts the assignments of a variable from now on.
    std::shared_ptr<int> countWrites(const std::string& name)
    {
        auto count = std::make_shared<int>(0);
        host().findCvar(name).addOnValueChanged([count](std::string, CVarWrapper) { ++*count; });
        return count;
    }

    int frameCount() { return page().context()->FrameCount; }

    // The id of the check box of line `position` of the preset list (its place in the
    // list): the page puts the position on Dear ImGui's id stack, and the box has a
    // hidden label of its own. Null without a list.
    ImGuiID presetLineId(size_t position)
    {
        ImGuiWindow* region = page().presetMenuWindow();
        if (!region)
            return 0;
        const int n = int(position);
        return ImHashStr("##selected", 0, ImHashData(&n, sizeof(n), region->ID));
    }

    std::unique_ptr<corvex::sim::HeadlessPage> page_;
};

} // namespace rotavo_test
