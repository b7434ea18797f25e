#pragma once

// A fresh stand-in host and a freshly loaded Rotavo module for each test.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loader.h"
#include "sdk/host.h"

namespace rotavo_test {

// A temporary data folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::filesystem::path modulePath();

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    corvex::sdk::Host& host() { return corvex::sdk::Host::get(); }

    // Loads the module (a fresh copy of its module-wide values); fails the test on refusal.
    void load();
    // Unloads the module; a failed save fails the test.
    void unload();
    // Unloads the module; false, with the reason, when the settings were not saved.
    bool tryUnload(std::string& error);
    void restart();
    bool loaded() const { return plugin_ != nullptr; }
    corvex::sim::LoadedPlugin& plugin() { return *plugin_; }

    std::string cvar(const std::string& name);
    int cvarInt(const std::string& name);
    void console(const std::string& line);
    void raise(const std::string& eventAlias, int times = 1);
    // An online match whose clock runs 60 updates: one match counted when the counter is armed.
    void playCountedMatch();
    // Lines the console received since the test began.
    std::vector<std::string> log();
    int logCount(const std::string& line);

    TempDir data_;
    std::unique_ptr<corvex::sim::LoadedPlugin> plugin_;
    // Set before SetUp (in a constructor) to play the host in strict mode: one host
    // lock held by the drawing pass and taken by every SDK call (Host::setStrict).
    bool strictHost_ = false;
};

} // namespace rotavo_test
