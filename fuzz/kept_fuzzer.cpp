// The kept values file under any bytes. The reader must take them without
// crashing and warn in line order. A save's edit, with any values of any names
// over them, changed or not, must give back each value it writes, leave every
// other value and every warning as it was, only append when nothing changed,
// and give the same bytes when it writes its lines again. The host's own save
// then puts the same text on disk, through its lock and its durable replace, in
// a RAM folder when there is one; bytes that are no text (a NUL, UTF-16) it
// refuses, leaving the file as it was.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "fuzz_plugin.h"
#include "sdk/kept_values_text.h"

namespace {

using namespace rotavo_fuzz;
using corvex::sdk::KeptValue;
using corvex::sdk::KeptValues;

struct Warning {
    int line;
    std::string why;
    bool operator==(const Warning&) const = default;
};

struct Read {
    KeptValues values;
    std::vector<Warning> warnings;
};

Read readWhole(std::string_view bytes)
{
    Read r;
    r.values = corvex::sdk::parseKeptValues(bytes, [&](int line, std::string_view why) {
        r.warnings.push_back({line, std::string(why)});
    });
    return r;
}

std::string lineText(int line) { return "line " + std::to_string(line); }

// Values a session writes: some of the plugin's names, some any name; changed,
// or only read at load.
std::vector<KeptValue> sessionValues(FuzzedDataProvider& in)
{
    static const char* const names[] = {"ChangeMode", "game_range",  "game_count",
                                        "LockPreset", "PresetStore", "rv_enabled"};
    std::vector<KeptValue> values;
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0 && in.remaining_bytes() > 0; --n) {
        std::string name = in.ConsumeBool() ? names[in.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)]
                                            : in.ConsumeRandomLengthString(12);
        bool taken = std::any_of(values.begin(), values.end(), [&](auto& v) { return v.name == name; });
        std::string value = in.ConsumeRandomLengthString(256);
        if (!taken)
            values.push_back({name, value, in.ConsumeBool()});
    }
    return values;
}

// What the file reads as after a save of `mine` over values `read`.
KeptValues afterSave(const KeptValues& read, const std::vector<KeptValue>& mine)
{
    KeptValues expected = read;
    for (auto& v : mine)
        if (v.changed || !read.contains(v.name))
            expected[v.name] = v.value;
    return expected;
}

// The data folder of this process, removed when it ends: a RAM folder when there
// is one, so no input waits on a disk.
struct DataDir {
    std::filesystem::path path;
    DataDir()
    {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        path = base / ("rotavo-kept-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path, ec);
    }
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

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The host's save over a file holding `bytes`: a session whose variables hold
// `mine` stores them, and the file then holds the edit's text; a new session is
// given every value back.
void checkHostSave(const std::string& bytes, const std::vector<KeptValue>& mine, const std::string& edited)
{
    auto& host = corvex::sdk::Host::get();
    host.reset();
    host.setDataDir(dataDir());
    auto path = host.keptValuesPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        FUZZ_CHECK(out.good(), "cannot write " + path.string());
    }
    auto session = host.openSession("Kept");
    for (auto& v : mine) {
        auto cvar = host.registerCvar(session->id, v.name, "", "", true, false, 0, false, 0, true);
        cvar.setValue(v.value);
        std::lock_guard lock(cvar.record()->mutex);
        // Unchanged: the value as read at load; changed: none read.
        cvar.record()->kept = v.changed ? std::nullopt : std::optional<std::string>(v.value);
    }
    std::string error;
    bool saved = host.storeKeptValues(*session, error);
    host.closeSession(*session);
    // Bytes that are no text (a NUL, UTF-16) are refused, and left as they were.
    if (std::string why = corvex::sdk::whyNotText(bytes); !why.empty()) {
        FUZZ_CHECK(!saved && error.find(why) != std::string::npos, "no text, yet not refused: " + error);
        FUZZ_CHECK(fileBytes(path) == bytes, "the refused file changed");
        host.reset();
        return;
    }
    FUZZ_CHECK(saved, "the save failed: " + error);
    FUZZ_CHECK(fileBytes(path) == edited, "the saved file is not the edit's text");

    auto again = host.openSession("Kept");
    std::vector<CVarWrapper> cvars;
    for (auto& v : mine)
        cvars.push_back(host.registerCvar(again->id, v.name, "", "", true, false, 0, false, 0, true));
    host.assignKeptValues(*again);
    KeptValues expected = afterSave(readWhole(bytes).values, mine);
    for (auto& cvar : cvars)
        FUZZ_CHECK(cvar.getStringValue() == expected.at(cvar.getCVarName()),
                   "a saved value came back otherwise: " + cvar.getCVarName());
    host.closeSession(*again);
    host.reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes()));

    Read before = readWhole(bytes);
    int lastLine = 0;
    for (auto& w : before.warnings) {
        FUZZ_CHECK(w.line > lastLine, "warnings out of line order at " + lineText(w.line));
        FUZZ_CHECK(!w.why.empty(), "a warning without its reason at " + lineText(w.line));
        lastLine = w.line;
    }

    std::vector<KeptValue> mine = sessionValues(in);
    std::string edited = corvex::sdk::editKeptText(bytes, mine);
    Read after = readWhole(edited);
    FUZZ_CHECK(after.values == afterSave(before.values, mine), "the edit did not give the values it should");
    FUZZ_CHECK(after.warnings == before.warnings, "the edit changed a line it cannot read");
    bool anyChanged = std::any_of(mine.begin(), mine.end(), [](auto& v) { return v.changed; });
    FUZZ_CHECK(anyChanged || edited.compare(0, bytes.size(), bytes) == 0, "an edit without a change rewrote a line");
    // The lines the edit wrote, written again, are the same bytes.
    std::vector<KeptValue> written;
    for (auto& v : mine)
        if (v.changed || !before.values.contains(v.name))
            written.push_back({v.name, v.value, true});
    FUZZ_CHECK(corvex::sdk::editKeptText(edited, written) == edited, "writing the same values again changed the text");

    checkHostSave(bytes, mine, edited);
    return 0;
}
