// The console: the plugin's manager handle and the host's command line.

#include <fmt/format.h>

#include "host.h"

using corvex::sdk::Host;

// The session is kept so that calls through this handle carry its id: cvar handles are made with
// it, and notifiers are registered under it as their owner. Registrations, lookups and log lines
// enter the host lock here and pass on to the Host, where the lines and notifiers of all sessions
// are stored together.
CVarManagerWrapper::CVarManagerWrapper(std::shared_ptr<corvex::sdk::PluginSession> session)
    : session_(std::move(session))
{
}

CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue, std::string description,
                                             bool searchable, bool hasMin, float min, bool hasMax, float max,
                                             bool saveToCfg)
{
    auto hostLock = Host::get().enterHost();
    CVarWrapper cvar =
        Host::get().registerCvar(session_->id, std::move(name), std::move(defaultValue), std::move(description),
                                 searchable, hasMin, min, hasMax, max, saveToCfg);
    // The record is wrapped again so that the handle the plugin gets carries its own session's id.
    return CVarWrapper(cvar.record(), session_->id);
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name)
{
    auto hostLock = Host::get().enterHost();
    // The lookup goes by name alone, with no session given; the id is only added to the returned
    // handle.
    return CVarWrapper(Host::get().findCvar(name).record(), session_->id);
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

// Stores the line and copies the sink under the mutex, then calls the copy after releasing it. A
// sink may therefore call back into the console, and a slow one does not keep other threads from
// the stored lines.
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

// Returns a copy, which stays valid while other threads go on adding lines.
std::vector<std::string> Host::consoleLines() const
{
    std::lock_guard lock(mutex_);
    return console_;
}

// An empty function turns the sink off; lines are still stored.
void Host::setConsoleSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Looks the first word up among the notifiers, then among the cvars, so a notifier hides a cvar of
// the same name. Problems are told as console lines, since nothing is returned.
void Host::executeCommand(const std::string& line, bool echo)
{
    // A console command runs under strict mode's lock, whoever typed it.
    auto hostLock = enterHost();
    // Echoed before the line is split, so that a line that cannot be read is shown as well.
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

    // The callback is copied under the mutex and called outside it, so it may itself log or
    // register notifiers, both of which take the mutex.
    CVarManagerWrapper::NotifierCallback notifier;
    {
        std::lock_guard lock(mutex_);
        for (auto& n : notifiers_)
            if (n.name == name)
                notifier = n.callback;
    }
    if (notifier) {
        // The callback gets the command's own name as the first word, with its arguments after it.
        notifier(words);
        return;
    }
    CVarWrapper cvar = findCvar(name);
    if (!cvar) {
        emit(fmt::format("Unknown command: {}", name));
        return;
    }
    // A name alone shows the value and changes nothing.
    if (words.size() == 1) {
        emit(fmt::format("{} = {}", name, quoteWord(cvar.getStringValue())));
        return;
    }
    // The remaining words are joined by single spaces, so `name a b` sets "a b" without quotes;
    // wider gaps between unquoted words are not kept.
    std::string value = words[1];
    for (size_t i = 2; i < words.size(); ++i)
        value += " " + words[i];
    cvar.setValue(value);
}

// Names stay unique across all owners: registering one again replaces the whole entry in place,
// including its owner, so the later registration wins and the list keeps its order.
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

// The copies leave out the owner and the callback, so a caller can list the commands without
// holding any plugin's code.
std::vector<Host::NotifierInfo> Host::notifiers() const
{
    std::lock_guard lock(mutex_);
    std::vector<NotifierInfo> out;
    for (auto& n : notifiers_)
        out.push_back(NotifierInfo{n.name, n.description, n.permissions});
    return out;
}

} // namespace corvex::sdk
