// Dear ImGui's own checks are on in every build that stops at a broken rule of
// the plugin's, whatever its type, and one that fails ends the test with Dear
// ImGui's message. The build says which checks it has (tests/CMakeLists.txt).

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

#if IMGUI_CODE_ASSERTS
void endTooOften()
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(640.0f, 480.0f);
    io.Fonts->Build();
    ImGui::NewFrame();
    ImGui::End();
}
#endif

TEST(DearImGuiAssert, InItsHeaderEndsTheTestWithItsMessage)
{
#if IMGUI_HEADER_ASSERTS
    EXPECT_DEATH(
        {
            ImVector<int> v;
            v.resize(1);
            static_cast<void>(v[1]);
        },
        "i >= 0 && i < Size");
#else
    GTEST_SKIP() << "this build keeps Dear ImGui's default configuration (ROTAVO_IMGUI_ASSERTS is off), "
                    "whose IM_ASSERT is the C library's assert, off under NDEBUG";
#endif
}

TEST(DearImGuiAssert, InItsOwnCodeEndsTheTest)
{
#if IMGUI_CODE_ASSERTS
    EXPECT_DEATH(endTooOften(), "Calling End\\(\\) too many times!");
#else
    GTEST_SKIP() << "Dear ImGui's library is prebuilt without its checks (vcpkg's Release imgui.lib is compiled with "
                    "NDEBUG and its default configuration), so End() called too often returns";
#endif
}

} // namespace
