// The host may destroy the Dear ImGui context the plugin draws into before it
// unloads the plugin, as a host does that rebuilds its interface, or after, as
// one does that owns its interface and unloads its plugins first. Either way the
// plugin must not reach into a context that is gone, and nothing it keeps may
// come from Dear ImGui's allocator.

#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h> // malloc_usable_size; _msize on Windows

#include <gmock/gmock.h>

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

size_t blockSize(void* block)
{
#ifdef _WIN32
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

// The host's Dear ImGui allocator for the test: blocks it frees are kept, filled
// with a pattern, so that a write into any of them after its free shows. Both
// copies of Dear ImGui, the host's and the module's, allocate with malloc, and
// the host's frees blocks of either.
class Quarantine {
public:
    static constexpr unsigned char kFreed = 0xDD;

    Quarantine()
    {
        ImGui::GetAllocatorFunctions(&previousAlloc_, &previousFree_, &previousData_);
        ImGui::SetAllocatorFunctions(allocate, keep, this);
    }
    ~Quarantine()
    {
        ImGui::SetAllocatorFunctions(previousAlloc_, previousFree_, previousData_);
        for (const Block& block : kept_)
            std::free(block.data);
    }
    Quarantine(const Quarantine&) = delete;
    Quarantine& operator=(const Quarantine&) = delete;

    // Says, for each freed block written to since, where; empty when none was.
    std::vector<std::string> writesAfterFree() const
    {
        std::vector<std::string> found;
        for (const Block& block : kept_)
            for (size_t i = 0; i < block.size; ++i)
                if (block.data[i] != kFreed) {
                    found.push_back("a block of " + std::to_string(block.size) + " bytes, at byte " +
                                    std::to_string(i));
                    break;
                }
        return found;
    }

private:
    struct Block {
        unsigned char* data;
        size_t size;
    };
    static void* allocate(size_t size, void*) { return std::malloc(size); }
    static void keep(void* ptr, void* self)
    {
        if (!ptr)
            return;
        Block block{static_cast<unsigned char*>(ptr), blockSize(ptr)};
        std::memset(block.data, kFreed, block.size);
        static_cast<Quarantine*>(self)->kept_.push_back(block);
    }

    std::vector<Block> kept_;
    ImGuiMemAllocFunc previousAlloc_ = nullptr;
    ImGuiMemFreeFunc previousFree_ = nullptr;
    void* previousData_ = nullptr;
};

class UiContext : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        host().setGarage({"Alpha", "Bravo", "Charlie", "Alpine"});
        load();
    }
    void TearDown() override
    {
        PageTest::TearDown(); // the plugin and the context gone, whatever is left of either
        EXPECT_THAT(quarantine_.writesAfterFree(), testing::IsEmpty())
            << "freed Dear ImGui memory was written to after its free";
    }

    // The page worked as a player works it: the filter typed in, a tick, the slider.
    void usePage()
    {
        std::string error;
        ASSERT_TRUE(page().type("Filter", "-ine,al", error)) << error;
        ASSERT_TRUE(page().click("Alpha", error)) << error;
        ASSERT_TRUE(page().setSlider("Number of Games", 5, error)) << error;
        page().frame();
    }

    Quarantine quarantine_; // before the page's context, after it goes
};

TEST_F(UiContext, ThePluginUnloadedWhileTheContextLivesGivesBackNoDearImGuiMemory)
{
    usePage();
    const int allocations = page().context()->IO.MetricsActiveAllocations;
    unloadPlugin();
    EXPECT_EQ(page().context()->IO.MetricsActiveAllocations, allocations)
        << "the plugin kept memory from Dear ImGui's allocator past its last frame";
    page_.reset();
}

TEST_F(UiContext, ThePluginUnloadedAfterTheContextIsGoneReachesNoFreedMemory)
{
    usePage();
    page_.reset();
    unloadPlugin();
}

// The filter, the ticks and the slider are the plugin's and the host's: a context
// made anew shows them all, and the page works in it.
TEST_F(UiContext, ThePageDrawsOnInTheHostsNewContext)
{
    usePage();
    page_.reset();
    page().frame();
    EXPECT_THAT(lines(), testing::IsSupersetOf({"{ -ine,al } Filter (?)", "[ ] Alpha", "{ 5 } Number of Games"}));
    EXPECT_THAT(lines(), testing::Not(testing::Contains("[x] Alpine")));
    EXPECT_THAT(lines(), testing::Not(testing::Contains("[x] Bravo")));
    std::string error;
    ASSERT_TRUE(page().click("Alpha", error)) << error;
    EXPECT_TRUE(selectionEntries(rotavo()).at("Alpha"));
}

} // namespace
