#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "corvex/cvar_manager_wrapper.h"
#include "corvex/export.h"
#include "corvex/game_wrapper.h"

namespace Corvex::Plugin {

// Base of every plugin object. The host sets both handles before onLoad.
// The plugin module defines and exports these members; the host only uses the layout.
class CORVEX_PLUGIN_API CorvexPlugin {
public:
    CorvexPlugin();
    CorvexPlugin(const CorvexPlugin& other);
    CorvexPlugin(CorvexPlugin&& other) noexcept;
    CorvexPlugin& operator=(const CorvexPlugin& other);
    CorvexPlugin& operator=(CorvexPlugin&& other) noexcept;
    ~CorvexPlugin(); // not virtual: owners hold the full class

    virtual void onLoad();
    virtual void onUnload();

    std::shared_ptr<CVarManagerWrapper> consoleManager;
    std::shared_ptr<GameWrapper> gameGateway;
};

// The plugin's page in the host's settings menu.
class PluginSettingsWindow {
public:
    virtual ~PluginSettingsWindow() = default;
    virtual void RenderSettings() = 0;
    virtual std::string GetMenuTitle() = 0;
    virtual void SetUiContext(uintptr_t ctx) = 0;
};

using CreateFn = std::shared_ptr<CorvexPlugin>* (*)();
using DestroyFn = void (*)();

// The record the host's loader reads from a module's "exports" symbol.
struct PluginDescriptor {
    int32_t apiVersion;
    const char* sourcePath;
    const char* className;
    const char* displayName;
    const char* versionText;
    int32_t typeFlags;
    CreateFn createFn;
    DestroyFn destroyFn;
};

static_assert(offsetof(PluginDescriptor, apiVersion) == 0);
static_assert(offsetof(PluginDescriptor, sourcePath) == 8);
static_assert(offsetof(PluginDescriptor, className) == 16);
static_assert(offsetof(PluginDescriptor, displayName) == 24);
static_assert(offsetof(PluginDescriptor, versionText) == 32);
static_assert(offsetof(PluginDescriptor, typeFlags) == 40);
static_assert(offsetof(PluginDescriptor, createFn) == 48);
static_assert(offsetof(PluginDescriptor, destroyFn) == 56);
static_assert(sizeof(PluginDescriptor) == 64);

inline constexpr int32_t kPluginApiVersion = 95;

} // namespace Corvex::Plugin
