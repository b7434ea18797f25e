// A plugin of one kept variable, named by the build (COUNTER_NAME). Built twice
// under two names, it gives two plugins that share one data folder.

#include "corvex/plugin.h"

namespace {

class Counter final : public Corvex::Plugin::CorvexPlugin {
public:
    void onLoad() override
    {
        consoleManager->registerCvar(COUNTER_NAME, "0", "a count", true, false, 0, false, 0, true);
    }
};

std::shared_ptr<Corvex::Plugin::CorvexPlugin> instance;

} // namespace

extern "C" {

CORVEX_PLUGIN_API std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin()
{
    instance = std::make_shared<Counter>();
    return &instance;
}

CORVEX_PLUGIN_API void deleteMe() { instance.reset(); }

CORVEX_PLUGIN_API Corvex::Plugin::PluginDescriptor exports = {
    Corvex::Plugin::kPluginApiVersion, __FILE__, COUNTER_NAME, COUNTER_NAME, "0.0.0.1", 1, &getPlugin, &deleteMe,
};

} // extern "C"
