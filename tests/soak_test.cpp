// One process, 1,000 cycles of load, onLoad, a short session and unload. Run under
// ASan and LSan, a leak or a use after unload fails the process. Each session
// leaves every module-wide value away from its start value; the next one checks,
// through behaviour alone, that a fresh module starts them over.

#include <gtest/gtest.h>

#include "game_events.h"
#include "loader.h"
#include "module_file.h"
#include "sdk/host.h"
#include "support/plugin_fixture.h"

namespace {

using corvex::sdk::Host;
namespace events = corvex::sim::events;

void raise(const char* event, int times = 1)
{
    for (int i = 0; i < times; ++i)
        Host::get().raiseEvent(event);
}

int gameCount() { return Host::get().findCvar("game_count").getIntValue(); }

TEST(Soak, ThousandLoadsEachStartingOver)
{
    Host& host = Host::get();
    host.reset(); // no data folder: nothing is kept from one cycle to the next
    const auto path = rotavo_test::modulePath();
    corvex::sdk::MatchRecord online;
    online.online = true;

    for (int cycle = 0; cycle < 1000; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        host.setGarage({"Alpha", "Bravo", "Charlie"});
        host.setMenu();
        std::string error;
        auto plugin = corvex::sim::LoadedPlugin::load(path, error);
        ASSERT_NE(plugin, nullptr) << error;
        ASSERT_TRUE(corvex::sim::ModuleFile::isLoaded(path));
        // Hooked only if pluginEnabled started true.
        ASSERT_EQ(host.hookedEvents().size(), 6u);

        // The counter starts armed at 0, unlocked: the first match counts after
        // exactly 60 qualifying clock updates.
        host.setMatch(online);
        raise(events::kClockUpdate, 59);
        ASSERT_EQ(gameCount(), 0);
        raise(events::kClockUpdate);
        ASSERT_EQ(gameCount(), 1);

        // No map load under way, no ready-up seen at start: the list was built at
        // onLoad and the command switches at once.
        host.executeCommand("ChangePreset", false);
        ASSERT_NE(host.equippedIndex(), 0);
        ASSERT_EQ(gameCount(), 0);

        // Leave everything dirty: half-counted or spent, mid-load, ready, switched
        // off and locked.
        if (cycle % 2 == 0) {
            raise(events::kPreLoadMap); // re-arms at 0, then a map load under way
            raise(events::kClockUpdate, 30);
        } else {
            raise(events::kClockUpdate, 30); // stays spent after the switch
        }
        raise(events::kReadyUp);
        host.executeCommand("rv_enabled 0", false);
        host.executeCommand("LockPreset 1", false);

        plugin.reset();
        ASSERT_FALSE(corvex::sim::ModuleFile::isLoaded(path));
        ASSERT_TRUE(host.hookedEvents().empty());
        ASSERT_TRUE(host.cvars().empty());
    }
    host.reset();
}

} // namespace
