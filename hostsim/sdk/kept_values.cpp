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
    if (path.empty())
        return true;
    int malformed = 0;
    KeptValuesParser parser(values, [&](int line, std::string_view why) {
        if (warn && ++malformed <= kWarningsShown)
            emit(fmt::format("warning: {}:{}: skipped malformed line ({})", path.string(), line, why));
    });
    auto read = kept_file::readInPieces(
        path, [&](std::string_view piece) { parser.feed(piece); }, error);
    if (read == kept_file::ReadResult::Failed) {
        values.clear();
        return false;
    }
    parser.finish();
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
        if (it != kept.end())
            cvar.setValue(it->second);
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

    KeptValues mine;
    for (auto& cvar : cvars())
        if (cvar.record()->owner == session.id && cvar.record()->saveToCfg)
            mine[cvar.getCVarName()] = cvar.getStringValue();

    auto folder = path.parent_path();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return fail(
            fmt::format("cannot create the data folder {}: a file of that name is in the way", folder.string()));
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail(fmt::format("cannot create the data folder {}: {}", folder.string(), ec.message()));

    std::string why;
    auto lock = kept_file::WriterLock::acquire(folder / "config.cfg.lock", why);
    if (!lock)
        return fail(why);
    // Under the lock: what other writers saved since this session began stays.
    // Its warnings were given when the values were assigned.
    KeptValues kept;
    if (!readKeptValues(kept, why, false))
        return fail(why + ", and it is left as it was");
    for (auto& [name, value] : mine)
        kept[name] = std::move(value);
    if (!kept_file::replaceDurably(path, formatKeptValues(kept), why))
        return fail(why);
    return true;
}

} // namespace corvex::sdk
