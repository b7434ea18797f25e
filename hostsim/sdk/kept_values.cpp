// Kept values: the settings variables the host keeps across restarts, in
// config.cfg of the data folder, shared by every plugin and every process
// that uses the folder.

#include <stdexcept>

#include <fmt/format.h>

#include "host.h"
#include "kept_file.h"
#include "kept_values_text.h"
#include "text.h"

namespace corvex::sdk {

namespace {

// Warnings shown for one read; the rest are counted in one line.
constexpr int kWarningsShown = 20;

// Whether the value differs from what the session last read from the file or
// wrote there. A bounded variable holds a number: the "1.0" read at load and the
// "1" a page writes back are one value.
bool changedSinceKept(const CVarRecord& r)
{
    if (!r.kept || *r.kept == r.value)
        return !r.kept;
    auto was = parseNumber(*r.kept), now = parseNumber(r.value);
    return !(r.hasMin || r.hasMax) || !was || !now || *was != *now;
}

} // namespace

void Host::setDataDir(const std::filesystem::path& dir)
{
    std::lock_guard lock(mutex_);
    dataDir_ = dir;
}

void Host::setLockWait(std::chrono::milliseconds wait)
{
    std::lock_guard lock(mutex_);
    lockWait_ = wait;
}

std::chrono::milliseconds Host::lockWait() const
{
    std::lock_guard lock(mutex_);
    return lockWait_;
}

std::filesystem::path Host::keptValuesPath() const
{
    std::lock_guard lock(mutex_);
    return dataDir_.empty() ? std::filesystem::path() : dataDir_ / "config.cfg";
}

bool Host::readKeptValues(kept_file::Place& place, KeptValues& values, std::string& error, bool warn)
{
    values.clear();
    std::string text;
    if (!place.path().empty() && place.read(text, error) == kept_file::ReadResult::Failed)
        return false;
    int malformed = 0;
    const std::string path = place.path().string();
    values = parseKeptValues(text, [&](int line, std::string_view why) {
        if (warn && ++malformed <= kWarningsShown)
            emit(fmt::format("warning: {}:{}: skipped malformed line ({})", path, line, why));
    });
    if (malformed > kWarningsShown)
        emit(fmt::format("warning: {}: {} more malformed lines skipped", path, malformed - kWarningsShown));
    return true;
}

KeptValues Host::readKeptValues(bool warn)
{
    kept_file::Place place(keptValuesPath());
    KeptValues values;
    std::string error;
    if (!readKeptValues(place, values, error, warn))
        throw std::runtime_error(error);
    return values;
}

void Host::assignKeptValues(PluginSession& session)
{
    KeptValues kept;
    std::string error;
    kept_file::Place place(keptValuesPath());
    if (!readKeptValues(place, kept, error, true)) {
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
        if (auto it = kept.find(r.name); it != kept.end())
            cvar.setValue(it->second);
        // What the load left, its callbacks' work included, is what the session read.
        std::lock_guard lock(r.mutex);
        r.kept = r.value;
    }
}

bool Host::storeKeptValues(PluginSession& session, std::string& error)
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
    std::vector<std::shared_ptr<CVarRecord>> records;
    for (auto& cvar : cvars()) {
        auto& r = *cvar.record();
        if (r.owner != session.id || !r.saveToCfg)
            continue;
        std::lock_guard lock(r.mutex);
        mine.push_back({r.name, r.value, changedSinceKept(r)});
        records.push_back(cvar.record());
    }

    auto folder = path.parent_path();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return fail(
            fmt::format("cannot create the data folder {}: a file of that name is in the way", folder.string()));
    // First without the lock: a save that changes nothing takes none and writes
    // nothing, so it needs no permission to write. Then under it: the file as the
    // other writers left it, where only the lines of what this session changed,
    // and of what the file lacks, are written.
    kept_file::Place place(path, lockWait());
    kept_file::File writers;
    std::string text, edited, why;
    for (;;) {
        if (place.read(text, why) == kept_file::ReadResult::Failed)
            return fail(why + ", and it is left as it was");
        edited = editKeptText(text, mine);
        if (edited == text || writers.isOpen())
            break;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return fail(fmt::format("cannot create the data folder {}: {}", folder.string(), ec.message()));
        writers = place.lockWriters(
            [&] {
                emit(fmt::format("waiting for another process to finish saving {} (at most {})", path.string(),
                                 kept_file::secondsText(place.lockWait())));
            },
            why);
        if (!writers.isOpen())
            return fail(why + "; the file is left as it was");
    }
    auto replaced = edited == text ? kept_file::Replaced::Durably : place.replace(edited, why);
    if (replaced == kept_file::Replaced::No)
        return fail(why);
    if (replaced == kept_file::Replaced::NotFlushed)
        emit(fmt::format("warning: the settings of {} were saved in {}, but the system could not confirm that they "
                         "reached the disk: {}",
                         session.pluginName, path.string(), why));
    // Written, or as the session last read or wrote it.
    for (size_t i = 0; i < mine.size(); ++i) {
        std::lock_guard recordLock(records[i]->mutex);
        records[i]->kept = mine[i].value;
    }
    return true;
}

} // namespace corvex::sdk
