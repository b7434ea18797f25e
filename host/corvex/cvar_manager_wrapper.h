/*
 * Gives a plugin its access to settings variables, named notifier callbacks, command execution and
 * the log. Variables come back as CVarWrapper handles, which can be null, so test one before using
 * it.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/cvar_wrapper.h"
#include "corvex/export.h"

namespace corvex::sdk {
struct PluginSession;
}

// The console and settings-variable manager the host hands each plugin.
class CORVEX_SDK_API CVarManagerWrapper {
public:
    using NotifierCallback = std::function<void(std::vector<std::string> words)>;

    explicit CVarManagerWrapper(std::shared_ptr<corvex::sdk::PluginSession> session);

    // A bound of 0 is valid, so hasMin and hasMax tell whether min and max count: true, 0.0f,
    // true, 10.0f gives the range 0 to 10.
    CVarWrapper registerCvar(std::string name, std::string defaultValue, std::string description = "",
                             bool searchable = true, bool hasMin = false, float min = 0.0f, bool hasMax = false,
                             float max = 0.0f, bool saveToCfg = true);
    CVarWrapper getCvar(std::string name);
    void registerNotifier(std::string name, NotifierCallback callback, std::string description,
                          unsigned char permissions);
    void executeCommand(std::string command, bool log = true);
    void log(std::string text);

private:
    std::shared_ptr<corvex::sdk::PluginSession> session_;
};
