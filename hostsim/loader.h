#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "corvex/plugin.h"
#include "module_file.h"
#include "sdk/records.h"

namespace corvex::sim {

// A plugin module loaded through its descriptor, with its object started.
class LoadedPlugin {
public:
    // Opens the module, checks its descriptor, creates the object, sets its handles,
    // runs onLoad and assigns the kept values. On refusal returns null and says why.
    static std::unique_ptr<LoadedPlugin> load(const std::filesystem::path& path, std::string& error);
    // Runs onUnload, stores the kept values, calls destroyFn and closes the module.
    // The module is unloaded either way; returns false with `error` saying why
    // the values were not saved.
    static bool unload(std::unique_ptr<LoadedPlugin> plugin, std::string& error);
    // Unloads when unload() was not called; a failed save is then told on the console.
    ~LoadedPlugin();

    const Corvex::Plugin::PluginDescriptor& descriptor() const { return *descriptor_; }
    const std::filesystem::path& path() const { return path_; }
    Corvex::Plugin::CorvexPlugin& plugin() const { return *owner_; }
    // The plugin's settings page, or null when it has none.
    Corvex::Plugin::PluginSettingsWindow* settingsWindow() const;
    const ModuleFile& module() const { return *module_; }
    // The host's own copy of the shared owner.
    std::shared_ptr<Corvex::Plugin::CorvexPlugin>& hostOwner() { return owner_; }

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

private:
    LoadedPlugin() = default;
    bool close(std::string& error);

    std::filesystem::path path_;
    std::unique_ptr<ModuleFile> module_;
    const Corvex::Plugin::PluginDescriptor* descriptor_ = nullptr;
    std::shared_ptr<Corvex::Plugin::CorvexPlugin> owner_;
    std::shared_ptr<corvex::sdk::PluginSession> session_;
    bool closed_ = false;
};

} // namespace corvex::sim
