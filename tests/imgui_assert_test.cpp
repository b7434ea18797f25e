// Dear ImGui's own checks are on in every build with tests, whatever its type,
// and one that fails ends the test with Dear ImGui's message.

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

void endTooOften()
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640.0f, 480.0f);
    io.Fonts->Build();
    ImGui::NewFrame();
    ImGui::End();
}

TEST(DearImGuiAssert, EndsTheTestWithDearImGuisMessage)
{
    // In Dear ImGui's header, compiled here.
    EXPECT_DEATH(
        {
            ImVector<int> v;
            v.resize(1);
            static_cast<void>(v[1]);
        },
        "i >= 0 && i < Size");
    // In Dear ImGui's own code.
    EXPECT_DEATH(endTooOften(), "Calling End\\(\\) too many times!");
}

} // namespace
