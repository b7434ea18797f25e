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

// The file's text. UTF-16 is refused: its bytes are no lines, and a save would mangle it.
bool readText(kept_file::Place& place, std::string& text, std::string& error)
{
    if (place.read(text, error) == kept_file::ReadResult::Failed)
        return false;
    if (isUtf16(text))
        error = fmt::format("cannot read {}: it is in UTF-16; save it as UTF-8", place.path().string());
    return !isUtf16(text);
}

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

bool Host::readKeptValues(kept_file::Place& place, KeptValues& values, std::string& error, bool warn)
{
    values.clear();
    std::string text;
    if (!place.path().empty() && !readText(place, text, error))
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
    session.keptPlace = std::make_shared<kept_file::Place>(keptValuesPath());
    if (!readKeptValues(*session.keptPlace, kept, error, true)) {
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
        mine.push_back({r.name, r.value, r.kept != r.value});
        records.push_back(cvar.record());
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
    if (!session.keptPlace)
        session.keptPlace = std::make_shared<kept_file::Place>(path);
    auto& place = *session.keptPlace;
    auto lock = place.lockWriters(
        [&] { emit(fmt::format("waiting for another process to finish saving {}", path.string())); }, why);
    if (!lock.isOpen())
        return fail(why);
    // Under the lock: the file as the other writers left it, where only the lines
    // of what this session changed, and of what the file lacks, are written.
    std::string text;
    if (!readText(place, text, why))
        return fail(why + ", and it is left as it was");
    std::string edited = editKeptText(text, mine);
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
