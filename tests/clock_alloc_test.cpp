// A clock update in steady state makes no heap allocation in the plugin: counted
// with a global operator new of this program's, which the module's allocations
// reach too. The host's delivery copies the event name into each hook's argument,
// so the plugin's update is compared with a hook of the test's own that does nothing.
// On Windows the count could not reach the plugin (each DLL takes operator new from
// its own copy of the runtime's static part), so there the test is skipped, saying why.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gmock/gmock.h>

#include "game_events.h"
#include "support/page_fixture.h"

#if !defined(_WIN32)

namespace {

std::atomic<uint64_t> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using rotavo_test::PluginTest;

uint64_t allocationsOver(const std::string& event, int times)
{
    auto& host = corvex::sdk::Host::get();
    uint64_t before = allocations.load();
    for (int i = 0; i < times; ++i)
        host.raiseEvent(event);
    return allocations.load() - before;
}

TEST_F(PluginTest, SteadyClockUpdateAllocatesNothingInThePlugin)
{
    host().setGarage({"Alpha", "Bravo"});
    load();
    corvex::sdk::MatchRecord match;
    match.online = true;
    host().setMatch(match);
    const std::string clock = corvex::sim::events::kClockUpdate;
    raise("tick", 100);
    ASSERT_EQ(cvarInt("game_count"), 1); // counted: the counter is spent from here on

    std::string other = clock;
    other.back() = 'X';
    host().hookEvent(999, other, [](std::string) {});

    uint64_t plugin = allocationsOver(clock, 1000);
    uint64_t delivery = allocationsOver(other, 1000);
    EXPECT_EQ(plugin, delivery);
    EXPECT_EQ(cvarInt("game_count"), 1);
}

// A frame of the page in steady state, its lines shown, makes no heap allocation in
// the plugin: what it shows is worked out only when what it comes from changes. The
// host's own share is its drawing pass over a page that draws nothing.
class SteadyPage : public rotavo_test::PageTest {};

struct DrawsNothing : Corvex::Plugin::PluginSettingsWindow {
    void RenderSettings() override {}
    std::string GetMenuTitle() override { return "Rotavo"; }
    void SetUiContext(uintptr_t) override {}
};

TEST_F(SteadyPage, FrameAllocatesNothingInThePlugin)
{
    host().setGarage({"Alpha", "Bravo", "A preset with a name too long for a short string", "Delta"});
    load();
    console("PresetStore 1110");
    console("game_count 5");
    console("game_range 3");
    page().frame();
    host().runGameStep(); // the page's read of the garage
    page().frame();
    ASSERT_THAT(lines(), testing::Contains("Next preset: one of 2 at random"));
    ASSERT_THAT(lines(), testing::Contains("5 of 3 matches"));
    ASSERT_THAT(lines(), testing::Contains("The next map load puts on one of 2 at random"));
    corvex::sim::HeadlessPage& host = page(); // page() would draw the plugin's page again
    auto framesAllocate = [&] {
        uint64_t before = allocations.load();
        for (int i = 0; i < 100; ++i)
            host.draw(false);
        return allocations.load() - before;
    };
    framesAllocate(); // the frames' own room, once
    const uint64_t withPage = framesAllocate();
    DrawsNothing nothing;
    host.setPage(nothing);
    const uint64_t without = framesAllocate();
    host.clearPage();
    EXPECT_EQ(withPage, without);
}

} // namespace

#else // _WIN32

namespace {

using rotavo_test::PluginTest;

TEST_F(PluginTest, SteadyClockUpdateAllocatesNothingInThePlugin)
{
    GTEST_SKIP() << "On Windows, Rotavo.dll and pluginsdk.dll each link operator new from the C++ runtime's "
                    "static part, so a replacement in this test program does not count their allocations: "
                    "the test would measure nothing. The Linux builds measure it.";
}

class SteadyPage : public rotavo_test::PageTest {};

TEST_F(SteadyPage, FrameAllocatesNothingInThePlugin)
{
    GTEST_SKIP() << "On Windows the count does not reach Rotavo.dll's allocations (see the test above); the "
                    "Linux builds measure it.";
}

} // namespace

#endif
