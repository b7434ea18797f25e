// A module that looks like a plugin but speaks another API version.

#include "corvex/plugin.h"

static std::shared_ptr<Corvex::Plugin::CorvexPlugin> instance;
static bool created = false;

extern "C" {

CORVEX_PLUGIN_API std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin()
{
    created = true;
    return &instance;
}

CORVEX_PLUGIN_API void deleteMe() {}

CORVEX_PLUGIN_API bool wasCreated() { return created; }

CORVEX_PLUGIN_API Corvex::Plugin::PluginDescriptor exports = {
    94, __FILE__, "Wrong", "Wrong", "0.0.0.1", 1, &getPlugin, &deleteMe,
};

} // extern "C"
