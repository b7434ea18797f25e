// A clock update in steady state makes no heap allocation in the plugin: counted
// with a global operator new of this program's, which the module's allocations
// reach too. The host's delivery copies the event name into each hook's argument,
// so the plugin's update is compared with a hook of the test's own that does nothing.
// On Windows the count could not reach the plugin (each DLL takes operator new from
// its own copy of the runtime's static part), so there the test is skipped, saying why.

#include <atomic>
#include <cstdlib>
#include <new>

#include "game_events.h"
#include "support/plugin_fixture.h"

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

} // namespace

#endif
