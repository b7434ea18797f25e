// Kept values: the settings variables the host keeps across restarts,
// one `name "value"` line each in config.cfg of the data folder.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "host.h"

namespace corvex::sdk {

namespace {

bool isCvarName(const std::string& s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '.'))
            return false;
    return true;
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

std::map<std::string, std::string> Host::readKeptValues(bool warn)
{
    std::map<std::string, std::string> values;
    auto path = keptValuesPath();
    if (path.empty())
        return values;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return values; // no file yet: nothing kept
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line.rfind("//", 0) == 0)
            continue;
        auto words = splitWords(line);
        if (!words || words->size() != 2 || !isCvarName((*words)[0])) {
            if (warn)
                emit(fmt::format("warning: {}:{}: skipped malformed line", path.string(), lineNo));
            continue;
        }
        values[(*words)[0]] = (*words)[1];
    }
    return values;
}

void Host::assignKeptValues(const PluginSession& session)
{
    auto kept = readKeptValues();
    for (auto& cvar : cvars()) {
        auto& r = *cvar.record();
        if (r.owner != session.id || !r.saveToCfg)
            continue;
        auto it = kept.find(r.name);
        if (it != kept.end())
            cvar.setValue(it->second);
    }
}

bool Host::storeKeptValues(const PluginSession& session)
{
    auto path = keptValuesPath();
    if (path.empty())
        return true;
    // The other entries stay; their warnings were given when the values were assigned.
    auto kept = readKeptValues(false);
    for (auto& cvar : cvars())
        if (cvar.record()->owner == session.id && cvar.record()->saveToCfg)
            kept[cvar.getCVarName()] = cvar.getStringValue();

    std::ostringstream text;
    for (auto& [name, value] : kept)
        text << name << ' ' << quoteWord(value) << '\n';

    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            emit(fmt::format("error: cannot write {}", tmp.string()));
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        emit(fmt::format("error: cannot replace {}: {}", path.string(), ec.message()));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace corvex::sdk
