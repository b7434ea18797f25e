// Kept values: the settings variables the host keeps across restarts, in
// config.cfg of the data folder, shared by every plugin and every process
// that uses the folder.

#include <stdexcept>

#include <fmt/format.h>

#include "host.h"
#include "kept_file.h"
#include "kept_values_text.h"

namespace corvex::sdk {

namespace {

// Warnings shown for one read; the rest are counted in one line.
constexpr int kWarningsShown = 20;

} // namespace

void Host::setDataDir(const std::filesystem::path& dir)
{
    std::lock_guard lock(mutex_);
    dataDir_ = dir;
}

std::filesystem::path Host::keptValuesPath() const
{
    std::lock_guard lock(mutex_);
    return dataDir_.empty() ? std::filesystem::path() : dataDir_ / "config.cfg";
}

bool Host::readKeptValues(KeptValues& values, std::string& error, bool warn)
{
    values.clear();
    auto path = keptValuesPath();
    std::string text;
    if (!path.empty() && kept_file::readWhole(path, text, error) == kept_file::ReadResult::Failed)
        return false;
    int malformed = 0;
    values = parseKeptValues(text, [&](int line, std::string_view why) {
        if (warn && ++malformed <= kWarningsShown)
            emit(fmt::format("warning: {}:{}: skipped malformed line ({})", path.string(), line, why));
    });
    if (malformed > kWarningsShown)
        emit(fmt::format("warning: {}: {} more malformed lines skipped", path.string(), malformed - kWarningsShown));
    return true;
}

KeptValues Host::readKeptValues(bool warn)
{
    KeptValues values;
    std::string error;
    if (!readKeptValues(values, error, warn))
        throw std::runtime_error(error);
    return values;
}

void Host::assignKeptValues(PluginSession& session)
{
    KeptValues kept;
    std::string error;
    if (!readKeptValues(kept, error, true)) {
        // Never taken for "nothing kept yet": the values in it are the user's.
        session.keptValuesUnreadable = error;
        emit(fmt::format("error: {}; {} starts on its defaults and will not save over the file", error,
                         session.pluginName));
        return;
    }
    for (auto& cvar : cvars()) {
        auto& r = *cvar.record();
        if (r.owner != session.id || !r.saveToCfg)
            continue;
        auto it = kept.find(r.name);
        if (it == kept.end())
            continue;
        cvar.setValue(it->second);
        // Read, not changed: its line stays as whoever wrote it last left it.
        std::lock_guard lock(r.mutex);
        r.changed = false;
    }
}

bool Host::storeKeptValues(const PluginSession& session, std::string& error)
{
    auto path = keptValuesPath();
    if (path.empty())
        return true;
    auto fail = [&](const std::string& why) {
        error = fmt::format("the settings of {} were not saved: {}", session.pluginName, why);
        return false;
    };
    if (!session.keptValuesUnreadable.empty())
        return fail(session.keptValuesUnreadable + " at load, and it is left as it was");

    std::vector<KeptValue> mine;
    for (auto& cvar : cvars()) {
        auto& r = *cvar.record();
        if (r.owner != session.id || !r.saveToCfg)
            continue;
        std::lock_guard lock(r.mutex);
        mine.push_back({r.name, r.value, r.changed});
    }

    auto folder = path.parent_path();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return fail(
            fmt::format("cannot create the data folder {}: a file of that name is in the way", folder.string()));
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail(fmt::format("cannot create the data folder {}: {}", folder.string(), ec.message()));

    std::string why;
    auto lock = kept_file::lockWriters(
        folder / "config.cfg.lock",
        [&] { emit(fmt::format("waiting for another process to finish saving {}", path.string())); }, why);
    if (!lock.isOpen())
        return fail(why);
    // Under the lock: the file as the other writers left it, where only the lines
    // of what this session changed, and of what the file lacks, are written.
    std::string text;
    if (kept_file::readWhole(path, text, why) == kept_file::ReadResult::Failed)
        return fail(why + ", and it is left as it was");
    std::string edited = editKeptText(text, mine);
    if (edited != text && !kept_file::replaceDurably(path, edited, why))
        return fail(why);
    return true;
}

} // namespace corvex::sdk
