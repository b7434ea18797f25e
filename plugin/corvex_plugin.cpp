// The SDK's plugin base class. The module defines and exports it; the host
// relies only on its layout.

#include "corvex/plugin.h"

namespace Corvex::Plugin {

CorvexPlugin::CorvexPlugin() = default;

CorvexPlugin::CorvexPlugin(const CorvexPlugin& other)
    : consoleManager(other.consoleManager), gameGateway(other.gameGateway)
{
}

CorvexPlugin::CorvexPlugin(CorvexPlugin&& other) noexcept
    : consoleManager(std::move(other.consoleManager)), gameGateway(std::move(other.gameGateway))
{
}

CorvexPlugin& CorvexPlugin::operator=(const CorvexPlugin& other)
{
    consoleManager = other.consoleManager;
    gameGateway = other.gameGateway;
    return *this;
}

CorvexPlugin& CorvexPlugin::operator=(CorvexPlugin&& other) noexcept
{
    consoleManager = std::move(other.consoleManager);
    gameGateway = std::move(other.gameGateway);
    return *this;
}

CorvexPlugin::~CorvexPlugin()
{
    gameGateway.reset();
    consoleManager.reset();
}

void CorvexPlugin::onLoad() {}
void CorvexPlugin::onUnload() {}

} // namespace Corvex::Plugin
