// The kept values file under any bytes. The reader must take them without
// crashing, give the same values and warnings however the bytes are split into
// pieces, and name only real variable names. What the writer makes of the values
// read, and of any values written over them, reads back byte for byte with no
// warning, and writing what was read from it again gives the same bytes. The
// host's own save then puts the same text on disk, through its lock and its
// durable replace, in a RAM folder when there is one.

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

// The same bytes fed in pieces of sizes drawn from `seed`, one byte to all of them.
Read readInPieces(std::string_view bytes, uint32_t seed)
{
    Read r;
    corvex::sdk::KeptValuesParser parser(r.values, [&](int line, std::string_view why) {
        r.warnings.push_back({line, std::string(why)});
    });
    size_t at = 0;
    while (at < bytes.size()) {
        seed = seed * 1103515245u + 12345u;
        size_t size = seed >> 16 & 0xFF; // many pieces split a line end, a quote or an escape
        if ((seed & 7) == 0)
            size = bytes.size();
        size = std::min(std::max<size_t>(size, 1), bytes.size() - at);
        parser.feed(bytes.substr(at, size));
        at += size;
    }
    parser.finish();
    return r;
}

bool isVariableName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    return true;
}

std::string lineText(int line) { return "line " + std::to_string(line); }

// The writer's one form: sorted `name "value"` lines, LF ends, no byte-order mark,
// no raw control byte but a tab.
void checkWritten(const std::string& text)
{
    FUZZ_CHECK(text.empty() || text.back() == '\n', "the written text does not end with a line end");
    FUZZ_CHECK(text.rfind("\xEF\xBB\xBF", 0) != 0, "the written text starts with a byte-order mark");
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(c == '\n' || c == '\t' || (u >= 0x20 && u != 0x7F), "a raw control byte was written");
    }
}

// Reading what was written gives every value byte for byte, with no warning, and
// writing that again gives the same bytes.
void checkRoundTrip(const KeptValues& values, const std::string& text)
{
    checkWritten(text);
    Read back = readWhole(text);
    if (!back.warnings.empty())
        fail("written text read with a warning at " + lineText(back.warnings[0].line) + ": " + back.warnings[0].why);
    FUZZ_CHECK(back.values == values, "written values did not read back byte for byte");
    FUZZ_CHECK(corvex::sdk::formatKeptValues(back.values) == text, "writing what was read gave other bytes");
}

// Values written over the ones read: some of the plugin's names, some any name.
KeptValues writtenValues(FuzzedDataProvider& in)
{
    static const char* const names[] = {"ChangeMode", "game_range",  "game_count",
                                        "LockPreset", "PresetStore", "rv_enabled"};
    KeptValues values;
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0 && in.remaining_bytes() > 0; --n) {
        std::string name;
        if (in.ConsumeBool()) {
            name = names[in.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)];
        } else {
            for (char c : in.ConsumeRandomLengthString(12))
                if (isVariableName(std::string(1, c)))
                    name += c;
            if (name.empty())
                name = "Bravo";
        }
        values[name] = in.ConsumeRandomLengthString(256);
    }
    return values;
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
// `mine` stores them, merged into what the file held, and the file then holds the
// writer's text for the merge; a new session is given every value back.
void checkHostSave(const std::string& bytes, const KeptValues& read, const KeptValues& mine)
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
    for (auto& [name, value] : mine)
        host.registerCvar(session->id, name, "", "", true, false, 0, false, 0, true).setValue(value);
    std::string error;
    FUZZ_CHECK(host.storeKeptValues(*session, error), "the save failed: " + error);
    host.closeSession(*session);

    KeptValues merged = read;
    for (auto& [name, value] : mine)
        merged[name] = value;
    FUZZ_CHECK(fileBytes(path) == corvex::sdk::formatKeptValues(merged), "the saved file is not the merged values");
    KeptValues back;
    FUZZ_CHECK(host.readKeptValues(back, error, false), "the saved file does not read: " + error);
    FUZZ_CHECK(back == merged, "the saved file did not read back byte for byte");

    auto again = host.openSession("Kept");
    std::vector<CVarWrapper> cvars;
    for (auto& [name, value] : mine)
        cvars.push_back(host.registerCvar(again->id, name, "", "", true, false, 0, false, 0, true));
    host.assignKeptValues(*again);
    for (auto& cvar : cvars)
        FUZZ_CHECK(cvar.getStringValue() == mine.at(cvar.getCVarName()),
                   "a saved value came back otherwise: " + cvar.getCVarName());
    host.closeSession(*again);
    host.reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    uint32_t pieceSeed = in.ConsumeIntegral<uint32_t>();
    std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes()));

    Read whole = readWhole(bytes);
    for (auto& [name, value] : whole.values)
        FUZZ_CHECK(isVariableName(name), "a value read under a name that is no variable name");
    int lastLine = 0;
    for (auto& w : whole.warnings) {
        FUZZ_CHECK(w.line > lastLine, "warnings out of line order at " + lineText(w.line));
        FUZZ_CHECK(!w.why.empty(), "a warning without its reason at " + lineText(w.line));
        lastLine = w.line;
    }

    Read pieces = readInPieces(bytes, pieceSeed);
    FUZZ_CHECK(pieces.values == whole.values, "the values depend on how the bytes were split");
    FUZZ_CHECK(pieces.warnings == whole.warnings, "the warnings depend on how the bytes were split");

    checkRoundTrip(whole.values, corvex::sdk::formatKeptValues(whole.values));

    KeptValues mine = writtenValues(in);
    KeptValues merged = whole.values;
    for (auto& [name, value] : mine)
        merged[name] = value;
    checkRoundTrip(merged, corvex::sdk::formatKeptValues(merged));

    checkHostSave(bytes, whole.values, mine);
    return 0;
}
