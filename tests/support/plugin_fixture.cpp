/*
 * Gives each test a reset host, its own temporary data folder and at most one loaded module. SetUp
 * loads nothing, so a test can arrange the host first and then call load. The helpers for
 * variables, console lines and events act on the one shared host, not on the plugin object.
 */
#include "support/plugin_fixture.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "game_events.h"
#include "sdk/host.h"

namespace rotavo_test {

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The random part separates test processes running at once, and the counter separates folders
    // within one process, ending in -0, then -1.
    path_ = std::filesystem::temp_directory_path() /
        ("rotavo-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path modulePath() { return ROTAVO_MODULE_PATH; }

void PluginTest::SetUp()
{
    host().reset();
    host().setStrict(strictHost_);
    host().setDataDir(data_.path());
}

void PluginTest::TearDown()
{
    // The plugin goes while the host still has its state and the data folder still exists; data_
    // is destroyed only after TearDown.
    plugin_.reset();
    host().reset();
}

void PluginTest::load()
{
    ASSERT_EQ(plugin_, nullptr);
    std::string error;
    plugin_ = corvex::sim::LoadedPlugin::load(modulePath(), error);
    ASSERT_NE(plugin_, nullptr) << error;
}

void PluginTest::unload()
{
    std::string error;
    EXPECT_TRUE(tryUnload(error)) << error;
}

bool PluginTest::tryUnload(std::string& error) { return corvex::sim::LoadedPlugin::unload(std::move(plugin_), error); }

void PluginTest::restart()
{
    // Must come first, because load fails the test while plugin_ is still set.
    unload();
    load();
}

std::string PluginTest::cvar(const std::string& name)
{
    CVarWrapper c = host().findCvar(name);
    EXPECT_TRUE(c) << "no variable " << name;
    return c.getStringValue();
}

int PluginTest::cvarInt(const std::string& name) { return host().findCvar(name).getIntValue(); }

void PluginTest::console(const std::string& line) { host().executeCommand(line, false); }

void PluginTest::raise(const std::string& eventAlias, int times)
{
    std::string name = corvex::sim::events::fullName(eventAlias);
    for (int i = 0; i < times; ++i)
        host().raiseEvent(name);
}

void PluginTest::playCountedMatch()
{
    corvex::sdk::MatchRecord match;
    match.online = true;
    host().setMatch(match);
    raise("tick", 60);
}

std::vector<std::string> PluginTest::log() { return host().consoleLines(); }

int PluginTest::logCount(const std::string& line)
{
    // One copy is kept so that begin and end belong to the same vector. Only whole lines equal to
    // the argument count.
    auto lines = log();
    return int(std::count(lines.begin(), lines.end(), line));
}

} // namespace rotavo_test
