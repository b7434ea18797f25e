/*
 * Drives the plugin through load and unload against the host, and turns fuzz input into garages
 * and edits. load() opens a session that both handles share and unload() closes it, so the two
 * must alternate; kept_ outlives each session and carries values over a restart. Building and
 * destroying a FuzzPlugin both reset the host, so two must not be alive at once.
 */
#include "fuzz_plugin.h"

#include <cstdio>
#include <cstdlib>

#include "module_state.h"

extern "C" std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin();
extern "C" void deleteMe();

namespace rotavo_fuzz {

FuzzPlugin::FuzzPlugin()
{
    host().reset(); // no data folder: the host itself keeps nothing on disk
}

FuzzPlugin::~FuzzPlugin()
{
    if (loaded())
        unload();
    host().reset();
}

void FuzzPlugin::load()
{
    // A copy of the shared pointer, so the object lives at least until unload() resets owner_.
    owner_ = *getPlugin();
    session_ = host().openSession("Rotavo");
    owner_->consoleManager = std::make_shared<CVarManagerWrapper>(session_);
    owner_->gameGateway = std::make_shared<GameWrapper>(session_);
    owner_->onLoad();
    // Runs after onLoad because only variables registered by then can be found and given their
    // kept values.
    assignKeptValues();
}

void FuzzPlugin::unload()
{
    owner_->onUnload();
    // After onUnload, so values it writes last are kept; before closeSession, while the session's
    // variables can still be read.
    storeKeptValues();
    deleteMe();
    owner_.reset();
    host().closeSession(*session_);
    session_.reset();
    rotavo::consoleHandle.reset(); // as the module's unload releases it
}

// As Host::assignKeptValues does with the file's values.
void FuzzPlugin::assignKeptValues()
{
    for (auto& cvar : host().cvars()) {
        auto& r = *cvar.record();
        if (r.owner != session_->id || !r.saveToCfg)
            continue;
        auto it = kept_.find(r.name);
        if (it != kept_.end())
            cvar.setValue(it->second);
    }
}

// As Host::storeKeptValues does: the session's values merged into what is kept.
void FuzzPlugin::storeKeptValues()
{
    // Names not registered this time keep their earlier entry in kept_.
    for (auto& cvar : host().cvars())
        if (cvar.record()->owner == session_->id && cvar.record()->saveToCfg)
            kept_[cvar.getCVarName()] = cvar.getStringValue();
}

std::string FuzzPlugin::cvar(const std::string& name) { return host().findCvar(name).getStringValue(); }
bool FuzzPlugin::cvarIs(const std::string& name, const std::string& text)
{
    auto record = host().findCvar(name).record();
    if (!record)
        return text.empty(); // as cvar() reads a missing variable
    std::lock_guard lock(record->mutex);
    return record->value == text;
}

int FuzzPlugin::cvarInt(const std::string& name) { return host().findCvar(name).getIntValue(); }
void FuzzPlugin::setCvar(const std::string& name, std::string value)
{
    host().findCvar(name).setValue(std::move(value));
}

std::string presetName(FuzzedDataProvider& in)
{
    static const char* const common[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "", "Alpha##2", "100%"};
    // Draws 1 to 7 pick from the table and 0 takes free bytes; a spent input draws 0 and gives an
    // empty name.
    if (in.ConsumeIntegralInRange(0, 7) != 0)
        return common[in.ConsumeIntegralInRange<size_t>(0, std::size(common) - 1)];
    return in.ConsumeRandomLengthString(24);
}

std::vector<std::string> garage(FuzzedDataProvider& in, int maxPresets)
{
    std::vector<std::string> names(in.ConsumeIntegralInRange(0, maxPresets));
    for (auto& name : names)
        name = presetName(in);
    return names;
}

void editGarage(corvex::sdk::Host& host, FuzzedDataProvider& in)
{
    int count = host.presetCount();
    auto index = [&] { return in.ConsumeIntegralInRange(-1, count); }; // one past either end too
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: host.addPreset(presetName(in)); break;
    case 1: host.removePreset(index()); break;
    case 2: {
        // Drawn in its own statement: the order of argument evaluation is unspecified, and one
        // input must always give the same edit.
        int from = index();
        host.movePreset(from, index());
        break;
    }
    case 3: {
        int at = index();
        host.renamePreset(at, presetName(in));
        break;
    }
    default: host.equipPreset(index()); break;
    }
}

bool tracing()
{
    static const bool on = std::getenv("ROTAVO_FUZZ_TRACE") != nullptr;
    return on;
}

void trace(const std::string& step) { std::fprintf(stderr, "step: %s\n", step.c_str()); }

void fail(const std::string& what)
{
    std::fprintf(stderr, "\ncheck failed: %s\n", what.c_str());
    std::abort();
}

} // namespace rotavo_fuzz
