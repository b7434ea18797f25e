#include "fuzz_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "module_state.h"

extern "C" std::shared_ptr<Corvex::Plugin::CorvexPlugin>* getPlugin();
extern "C" void deleteMe();

namespace rotavo_fuzz {

namespace {

// The kept values of this process, removed when it ends.
struct DataDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("rotavo-fuzz-" + std::to_string(getpid()));
    ~DataDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& dataDir()
{
    static DataDir dir;
    return dir.path;
}

// The module-wide values a freshly opened module holds.
void startModuleValuesOver()
{
    pluginEnabled = true;
    presetLocked = false;
    serverReady = false;
    mapLoading = false;
    countArmed = true;
    timeTicks = 0;
    consoleHandle.reset();
}

} // namespace

FuzzPlugin::FuzzPlugin()
{
    host().reset();
    std::error_code ec;
    std::filesystem::create_directories(dataDir(), ec);
    host().setDataDir(dataDir());
    std::filesystem::remove(host().keptValuesPath(), ec);
    startModuleValuesOver();
}

FuzzPlugin::~FuzzPlugin()
{
    if (loaded())
        unload();
    host().reset();
}

void FuzzPlugin::load()
{
    owner_ = *getPlugin();
    session_ = host().openSession("Rotavo");
    owner_->consoleManager = std::make_shared<CVarManagerWrapper>(session_);
    owner_->gameGateway = std::make_shared<GameWrapper>(session_);
    owner_->onLoad();
    host().assignKeptValues(*session_);
}

void FuzzPlugin::unload()
{
    owner_->onUnload();
    std::string error;
    if (!host().storeKeptValues(*session_, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    deleteMe();
    owner_.reset();
    host().closeSession(*session_);
    session_.reset();
    startModuleValuesOver();
}

std::string FuzzPlugin::cvar(const std::string& name) { return host().findCvar(name).getStringValue(); }
int FuzzPlugin::cvarInt(const std::string& name) { return host().findCvar(name).getIntValue(); }
void FuzzPlugin::setCvar(const std::string& name, const std::string& value) { host().findCvar(name).setValue(value); }

std::string presetName(FuzzedDataProvider& in)
{
    static const char* const common[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "", "Alpha##2", "100%"};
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

void trace(const std::string& step)
{
    static const bool on = std::getenv("ROTAVO_FUZZ_TRACE") != nullptr;
    if (on)
        std::fprintf(stderr, "step: %s\n", step.c_str());
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "\ncheck failed: %s\n", what.c_str());
    std::abort();
}

} // namespace rotavo_fuzz
