// The console: the plugin's manager handle and the host's command line.

#include <fmt/format.h>

#include "host.h"

using corvex::sdk::Host;

CVarManagerWrapper::CVarManagerWrapper(std::shared_ptr<corvex::sdk::PluginSession> session)
    : session_(std::move(session))
{
}

CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue, std::string description,
                                             bool searchable, bool hasMin, float min, bool hasMax, float max,
                                             bool saveToCfg)
{
    auto hostLock = Host::get().enterHost();
    return Host::get().registerCvar(session_->id, std::move(name), std::move(defaultValue), std::move(description),
                                    searchable, hasMin, min, hasMax, max, saveToCfg);
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name)
{
    auto hostLock = Host::get().enterHost();
    return Host::get().findCvar(name);
}

void CVarManagerWrapper::registerNotifier(std::string name, NotifierCallback callback, std::string description,
                                          unsigned char permissions)
{
    auto hostLock = Host::get().enterHost();
    Host::get().registerNotifier(session_->id, name, std::move(callback), description, permissions);
}

// The host's console takes the lock itself.
void CVarManagerWrapper::executeCommand(std::string command, bool log) { Host::get().executeCommand(command, log); }

void CVarManagerWrapper::log(std::string text)
{
    auto hostLock = Host::get().enterHost();
    Host::get().log(text);
}

namespace corvex::sdk {

void Host::emit(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        console_.push_back(line);
        sink = sink_;
    }
    if (sink)
        sink(line);
}

void Host::log(const std::string& text) { emit(text); }

std::vector<std::string> Host::consoleLines() const
{
    std::lock_guard lock(mutex_);
    return console_;
}

void Host::setConsoleSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Host::executeCommand(const std::string& line, bool echo)
{
    // A console command runs under strict mode's lock, whoever typed it.
    auto hostLock = enterHost();
    if (echo)
        emit("] " + line);
    std::vector<std::string> words;
    std::string why;
    if (!scanWords(line, words, why)) {
        emit(fmt::format("Cannot read command ({}): {}", why, line));
        return;
    }
    if (words.empty())
        return;
    const std::string& name = words.front();

    CVarManagerWrapper::NotifierCallback notifier;
    {
        std::lock_guard lock(mutex_);
        for (auto& n : notifiers_)
            if (n.name == name)
                notifier = n.callback;
    }
    if (notifier) {
        notifier(words);
        return;
    }
    CVarWrapper cvar = findCvar(name);
    if (!cvar) {
        emit(fmt::format("Unknown command: {}", name));
        return;
    }
    if (words.size() == 1) {
        emit(fmt::format("{} = {}", name, quoteWord(cvar.getStringValue())));
        return;
    }
    std::string value = words[1];
    for (size_t i = 2; i < words.size(); ++i)
        value += " " + words[i];
    cvar.setValue(value);
}

CVarWrapper Host::registerCvar(uint64_t owner, std::string name, std::string defaultValue, std::string description,
                               bool searchable, bool hasMin, float min, bool hasMax, float max, bool saveToCfg)
{
    std::lock_guard lock(mutex_);
    if (auto existing = findRecord(name))
        return CVarWrapper(existing);
    auto r = std::make_shared<CVarRecord>();
    r->owner = owner;
    r->name = std::move(name);
    r->value = defaultValue;
    r->defaultValue = std::move(defaultValue);
    r->description = std::move(description);
    r->searchable = searchable;
    r->hasMin = hasMin;
    r->min = min;
    r->hasMax = hasMax;
    r->max = max;
    r->saveToCfg = saveToCfg;
    cvars_.push_back(r);
    return CVarWrapper(r);
}

std::shared_ptr<CVarRecord> Host::findRecord(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    for (auto& r : cvars_)
        if (r->name == name)
            return r;
    return nullptr;
}

CVarWrapper Host::findCvar(const std::string& name) const { return CVarWrapper(findRecord(name)); }

void Host::removeCvar(const std::string& name)
{
    std::shared_ptr<CVarRecord> removed = findRecord(name);
    if (!removed)
        return;
    {
        std::lock_guard lock(mutex_);
        std::erase(cvars_, removed);
    }
    // Its callbacks are plugin code: they go now, not with the last handle.
    std::lock_guard lock(removed->mutex);
    removed->callbacks.reset();
}

std::vector<CVarWrapper> Host::cvars() const
{
    std::lock_guard lock(mutex_);
    std::vector<CVarWrapper> out;
    out.reserve(cvars_.size());
    for (auto& r : cvars_)
        out.emplace_back(r);
    return out;
}

void Host::registerNotifier(uint64_t owner, const std::string& name, CVarManagerWrapper::NotifierCallback cb,
                            const std::string& description, unsigned char permissions)
{
    std::lock_guard lock(mutex_);
    for (auto& n : notifiers_)
        if (n.name == name) {
            n = Notifier{owner, name, std::move(cb), description, permissions};
            return;
        }
    notifiers_.push_back(Notifier{owner, name, std::move(cb), description, permissions});
}

bool Host::hasNotifier(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    for (auto& n : notifiers_)
        if (n.name == name)
            return true;
    return false;
}

std::vector<Host::NotifierInfo> Host::notifiers() const
{
    std::lock_guard lock(mutex_);
    std::vector<NotifierInfo> out;
    for (auto& n : notifiers_)
        out.push_back(NotifierInfo{n.name, n.description, n.permissions});
    return out;
}

} // namespace corvex::sdk
