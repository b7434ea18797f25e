/*
 * Takes a plugin module from a file path to a started object and back again. Loading checks the
 * file and its descriptor first, so a refusal opens no session; the object then gets its session
 * and handles, runs onLoad and receives the kept values. Closing lets go of the object, then the
 * session, then the module, because the descriptor, the object's code and the registered callbacks
 * all live in the module.
 */
#include "loader.h"

#include <fmt/format.h>

#include "sdk/host.h"

namespace corvex::sim {

using Corvex::Plugin::PluginDescriptor;

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::filesystem::path& path, std::string& error)
{
    // The null it returns converts to the empty result of load; a module opened by then is closed
    // as its local owner goes out of scope.
    auto fail = [&](const std::string& why) {
        error = fmt::format("cannot load plugin '{}': {}", path.string(), why);
        return nullptr;
    };
    // With an error code, a path that cannot be examined reads as "no such file" instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return fail("no such file");

    std::string why;
    auto module = ModuleFile::open(path, why);
    if (!module)
        return fail(why);
    auto* desc = static_cast<const PluginDescriptor*>(module->symbol("exports"));
    if (!desc)
        return fail("not a Corvex plugin (it has no 'exports' descriptor)");
    // The version is compared before any other field of the descriptor is read.
    if (desc->apiVersion != Corvex::Plugin::kPluginApiVersion)
        return fail(fmt::format("plugin API version {} is not supported (this host speaks {})", desc->apiVersion,
                                Corvex::Plugin::kPluginApiVersion));
    if (!desc->createFn || !desc->destroyFn)
        return fail("its descriptor has no create or destroy function");
    // The create function gives a pointer to a shared owner, so both the pointer and the owner it
    // points to are checked.
    auto* shared = desc->createFn();
    if (!shared || !*shared)
        return fail("its create function returned no plugin object");

    std::unique_ptr<LoadedPlugin> p(new LoadedPlugin());
    p->path_ = path;
    p->descriptor_ = desc;
    p->owner_ = *shared;
    p->module_ = std::move(module);

    auto& host = corvex::sdk::Host::get();
    p->session_ = host.openSession(desc->className ? desc->className : "");
    // Both handles are set before onLoad, where the plugin may already use them.
    p->owner_->consoleManager = std::make_shared<CVarManagerWrapper>(p->session_);
    p->owner_->gameGateway = std::make_shared<GameWrapper>(p->session_);
    p->owner_->onLoad();
    // Comes after onLoad, so that what the plugin registers there exists when the values are
    // assigned.
    host.assignKeptValues(*p->session_);
    return p;
}

bool LoadedPlugin::unload(std::unique_ptr<LoadedPlugin> plugin, std::string& error)
{
    // No plugin counts as a successful unload.
    return !plugin || plugin->close(error);
}

LoadedPlugin::~LoadedPlugin()
{
    std::string error;
    if (!closed_ && !close(error))
        corvex::sdk::Host::get().log("error: " + error);
}

bool LoadedPlugin::close(std::string& error)
{
    // Set first, so that the destructor does not close a second time.
    closed_ = true;
    auto& host = corvex::sdk::Host::get();
    // The host may have let the object go already, while the module stayed.
    if (owner_)
        owner_->onUnload();
    // A failed save must not leave the plugin half-loaded: the rest goes on.
    bool saved = host.storeKeptValues(*session_, error);
    // The module drops its own reference, then the host drops its copy; if that was the last one,
    // the object's destructor still finds its code mapped.
    descriptor_->destroyFn();
    owner_.reset();
    // Registrations hold the module's code; drop them before the module is closed.
    host.closeSession(*session_);
    module_.reset();
    return saved;
}

Corvex::Plugin::PluginSettingsWindow* LoadedPlugin::settingsWindow() const
{
    // Gives null both for a plugin without a page and once the object has been let go.
    return dynamic_cast<Corvex::Plugin::PluginSettingsWindow*>(owner_.get());
}

} // namespace corvex::sim
