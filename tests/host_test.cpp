// The stand-in host: variables, console, kept values, the game thread and the loader.

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "headless_page.h"
#include "module_file.h"
#include "support/plugin_fixture.h"

namespace {

using corvex::sdk::Host;
using rotavo_test::PluginTest;

class HostTest : public PluginTest {};

// One text to assign and what each typed getter must make of it; the text itself must come back
// unchanged.
struct Conversion {
    const char* text;
    bool asBool;
    int asInt;
    float asFloat;
};

TEST_F(HostTest, VariablesReadWithTheConsoleConversions)
{
    // The whole text has to be a number, blanks around it aside: " 7 " reads as 7, but "12abc"
    // reads as 0, not 12. The bool follows the truncated integer, not the float, so "0.5" is false
    // while its float is still 0.5, and "-3" is true.
    const Conversion table[] = {
        {"1", true, 1, 1.0f},    {"0", false, 0, 0.0f},    {"2", true, 2, 2.0f},      {"-3", true, -3, -3.0f},
        {"0.5", false, 0, 0.5f}, {"2.75", true, 2, 2.75f}, {" 7 ", true, 7, 7.0f},    {"1e3", true, 1000, 1000.0f},
        {"abc", false, 0, 0.0f}, {"", false, 0, 0.0f},     {"12abc", false, 0, 0.0f}, {"true", false, 0, 0.0f},
    };
    // Both bound flags are false here. With bounds the host could rewrite the text on assignment,
    // and the check on the stored string would no longer hold.
    CVarWrapper v = host().registerCvar(1, "v", "", "", true, false, 0, false, 0, true);
    for (auto& row : table) {
        v.setValue(std::string(row.text));
        EXPECT_EQ(v.getStringValue(), row.text);
        EXPECT_EQ(v.getBoolValue(), row.asBool) << row.text;
        EXPECT_EQ(v.getIntValue(), row.asInt) << row.text;
        EXPECT_FLOAT_EQ(v.getFloatValue(), row.asFloat) << row.text;
    }
}

TEST_F(HostTest, BoundedVariablesAreClamped)
{
    // Clamping changes the stored text itself, not just what the getters return: "1.5" is stored
    // as "1" and "-1" as "0". A value within the bounds keeps its text, as "0.5" does, and a text
    // that is no number counts as 0.
    struct Row {
        const char* set;
        const char* stored;
    } table[] = {{"1", "1"}, {"0", "0"}, {"7", "1"}, {"-1", "0"}, {"0.5", "0.5"}, {"abc", "0"}, {"1.5", "1"}};
    CVarWrapper b = host().registerCvar(1, "b", "1", "", true, true, 0.0f, true, 1.0f, true);
    for (auto& row : table) {
        b.setValue(std::string(row.set));
        EXPECT_EQ(b.getStringValue(), row.stored) << row.set;
    }
    // The integer overload has to pass through the same clamp as the string one.
    b.setValue(5);
    EXPECT_EQ(b.getStringValue(), "1");

    // Only the lower bound is in force. The 0 given as the maximum must be ignored because its
    // flag is false, so 1000 stays while -10 becomes 2.
    CVarWrapper low = host().registerCvar(1, "low", "3", "", true, true, 2.0f, false, 0.0f, true);
    low.setValue(-10);
    EXPECT_EQ(low.getIntValue(), 2);
    low.setValue(1000);
    EXPECT_EQ(low.getIntValue(), 1000);
}

TEST_F(HostTest, ChangeCallbacksRunOnEveryAssignment)
{
    CVarWrapper v = host().registerCvar(1, "v", "0", "", true, false, 0, false, 0, true);
    // Each of two callbacks sees the old value: the last one is handed it to keep.
    std::vector<std::pair<std::string, std::string>> seen, seenToo;
    // The handle already reads the new value when the callback runs, so the old one is available
    // only as the argument.
    v.addOnValueChanged([&](std::string old, CVarWrapper c) { seen.emplace_back(old, c.getStringValue()); });
    v.addOnValueChanged([&](std::string old, CVarWrapper c) { seenToo.emplace_back(old, c.getStringValue()); });
    v.setValue(1);
    // Assigns the value the variable already has. The callbacks run all the same, which gives the
    // pair "1", "1" in the expected list.
    v.setValue(1);
    v.setValue(std::string("x"));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"0", "1"}, {"1", "1"}, {"1", "x"}}));
    EXPECT_EQ(seenToo, seen);
}

// A plugin that registers a name another session owns gets that variable; what it
// attaches there is its module's code, and goes when its session closes. So does
// what it attaches through the handle a callback of its own is given.
TEST_F(HostTest, CallbacksOnAnotherSessionsVariableGoWithTheirSession)
{
    auto owner = host().openSession("owner");
    CVarManagerWrapper(owner).registerCvar("shared", "0");
    auto plugin = host().openSession("plugin");
    CVarManagerWrapper console(plugin);
    int calls = 0, nested = 0;
    console.registerCvar("shared", "5").addOnValueChanged([&](std::string, CVarWrapper) { ++calls; });
    console.getCvar("shared").addOnValueChanged([&](std::string, CVarWrapper cvar) {
        // The first line runs both callbacks, so calls reaches 2 here and the nested one is
        // attached. It must not run for the assignment in progress: the second line brings calls
        // to 4 and nested to 1, where an immediate run would have made nested 2.
        if (++calls == 2)
            cvar.addOnValueChanged([&](std::string, CVarWrapper) { ++nested; });
    });
    host().executeCommand("shared 1", false);
    host().executeCommand("shared 2", false);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(nested, 1);

    // Closing the session must drop all three callbacks, the nested one included, yet leave the
    // variable with its owner: the next line still stores 3 but moves neither counter.
    host().closeSession(*plugin);
    host().executeCommand("shared 3", false);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(host().findCvar("shared").getStringValue(), "3");
    host().closeSession(*owner);
}

TEST_F(HostTest, ConsoleLines)
{
    CVarWrapper v = host().registerCvar(1, "store", "", "", true, false, 0, false, 0, true);
    std::vector<std::vector<std::string>> calls;
    // A notifier gets the command's own name as word 0, and a quoted part arrives as one word
    // without its quotes.
    host().registerNotifier(
        1, "Cmd", [&](std::vector<std::string> w) { calls.push_back(w); }, "", 0);

    host().executeCommand("Cmd a \"b c\"", false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"Cmd", "a", "b c"}));

    host().executeCommand("store 1101", false);
    EXPECT_EQ(v.getStringValue(), "1101");
    // A name alone prints the value and assigns nothing, so emptying a variable takes an explicit
    // pair of quotes, as below.
    host().executeCommand("store", false);
    EXPECT_EQ(log().back(), "store = \"1101\"");
    host().executeCommand("store \"\"", false);
    EXPECT_EQ(v.getStringValue(), "");
    // Words without quotes are all part of the value, not just the first.
    host().executeCommand("store two words", false);
    EXPECT_EQ(v.getStringValue(), "two words");

    host().executeCommand("nothing_here 1", false);
    EXPECT_EQ(log().back(), "Unknown command: nothing_here");
    size_t before = log().size();
    // A line of blanks is no command, so it must not even log an unknown one; the log's size shows
    // that.
    host().executeCommand("   ", false);
    EXPECT_EQ(log().size(), before);
}

TEST_F(HostTest, GameStepRunsTheTasksQueuedBeforeIt)
{
    auto session = host().openSession("t");
    GameWrapper gw(session);
    std::vector<int> ran;
    gw.Execute([&](GameWrapper inner) {
        ran.push_back(1);
        // Queued while the step is running, so it waits for the next one. Each step therefore
        // reports one task, and a task that queues itself again cannot keep a step from ending.
        inner.Execute([&](GameWrapper) { ran.push_back(2); });
    });
    EXPECT_TRUE(ran.empty()) << "Execute ran its task at once";
    EXPECT_EQ(host().runGameStep(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(host().runGameStep(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    gw.Execute([&](GameWrapper) { ran.push_back(3); });
    // Closing the session drops its waiting task, so a callback cannot run after the code that
    // queued it is gone.
    host().closeSession(*session);
    EXPECT_EQ(host().runGameStep(), 0u) << "a closed session's task still ran";
}

// Strict mode: while one thread holds the host's lock, an SDK call from another
// waits for it. Holding it for a while and finding the call unfinished is proof
// enough; a call that does not wait finishes well within that time.
TEST_F(HostTest, StrictModeSdkCallsWaitForTheHostLock)
{
    auto session = host().openSession("t");
    CVarManagerWrapper console(session);
    GameWrapper game(session);
    // Two presets are needed because the table below uses index 1.
    host().setGarage({"Alpha", "Bravo"});
    CVarWrapper v = console.registerCvar("v", "1");
    LoadoutSaveWrapper save = game.GetUserLoadoutSave();
    // The handles these calls use are all obtained before strict mode is turned on, so each row
    // times a single call, or a short chain of them, against the lock.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"getStringValue", [&] { v.getStringValue(); }},
        {"setValue", [&] { v.setValue(2); }},
        {"addOnValueChanged", [&] { v.addOnValueChanged([](std::string, CVarWrapper) {}); }},
        {"getCvar", [&] { console.getCvar("v"); }},
        {"executeCommand", [&] { console.executeCommand("v", false); }},
        {"log", [&] { console.log("line"); }},
        {"HookEvent", [&] { game.HookEvent("A", [](std::string) {}); }},
        {"Execute", [&] { game.Execute([](GameWrapper) {}); }},
        {"IsInGame", [&] { game.IsInGame(); }},
        {"GetCurrentGameState", [&] { game.GetCurrentGameState(); }},
        {"GetUserLoadoutSave", [&] { game.GetUserLoadoutSave(); }},
        {"Count", [&] { save.GetPresets().Count(); }},
        {"GetName", [&] { save.GetPreset(1).GetName(); }},
        {"GetIndex", [&] { save.GetIndex(save.GetEquippedLoadout()); }},
        {"EquipPreset", [&] { save.EquipPreset(save.GetPreset(1)); }},
    };
    host().setStrict(true);
    for (const auto& [name, call] : calls) {
        std::atomic<bool> done{false};
        // Declared outside the block so that the join comes after the lock is released. Joining
        // while it is held would deadlock, since the caller is waiting for that same lock.
        std::thread caller;
        {
            auto held = host().enterHost();
            // The init capture copies the function out of the structured binding, which a lambda
            // could not capture by name before C++20.
            caller = std::thread([&, call = call] {
                call();
                done = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(done) << name << " did not wait for the host's lock";
        }
        caller.join();
        EXPECT_TRUE(done) << name;
    }
    host().closeSession(*session);
}

// A page that, while it is drawn, asks the host from another thread.
class ProbePage : public Corvex::Plugin::PluginSettingsWindow {
public:
    // Must be set before the page is drawn: RenderSettings calls it unchecked, and an empty
    // std::function throws.
    std::function<void()> onDraw;
    void RenderSettings() override { onDraw(); }
    std::string GetMenuTitle() override { return "Probe"; }
    void SetUiContext(uintptr_t) override {}
};

TEST_F(HostTest, StrictModeDrawsThePageUnderTheHostLock)
{
    auto session = host().openSession("t");
    CVarManagerWrapper console(session);
    console.registerCvar("v", "1");
    for (bool strict : {false, true}) {
        host().setStrict(strict);
        std::atomic<bool> done{false};
        std::thread caller;
        ProbePage probe;
        probe.onDraw = [&] {
            // May run only once for each pass of the loop: assigning to a std::thread that is
            // still joinable ends the program.
            caller = std::thread([&] {
                console.getCvar("v").getStringValue();
                done = true;
            });
            // Out of strict mode the call is not held back: wait for it here.
            if (!strict)
                caller.join();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(done.load(), !strict) << (strict ? "strict" : "plain");
        };
        corvex::sim::HeadlessPage page(probe);
        page.frame();
        // In strict mode the thread can finish only once the frame has let go of the lock, so it
        // is joined here. In plain mode it was joined during the draw and is no longer joinable.
        if (caller.joinable())
            caller.join();
        EXPECT_TRUE(done);
    }
    host().closeSession(*session);
}

TEST_F(HostTest, EventsReachEveryHookOfThatName)
{
    auto session = host().openSession("t");
    GameWrapper gw(session);
    std::vector<std::string> seen;
    gw.HookEvent("A", [&](std::string n) { seen.push_back("1:" + n); });
    gw.HookEvent("B", [&](std::string n) { seen.push_back("2:" + n); });
    gw.HookEvent("A", [&](std::string n) { seen.push_back("3:" + n); });
    // Hooks of one name run in the order they were added, and the hook on B stays silent. Raising
    // C, which nobody hooked, does nothing.
    host().raiseEvent("A");
    host().raiseEvent("C");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:A", "3:A"}));
}

TEST_F(HostTest, GarageHandlesStayInRange)
{
    host().setGarage({"Alpha", "Bravo"});
    auto session = host().openSession("t");
    LoadoutSaveWrapper save = GameWrapper(session).GetUserLoadoutSave();
    ASSERT_TRUE(save);
    EXPECT_EQ(save.GetPresets().Count(), 2);
    // An index outside the garage, negative ones included, gives a handle that tests false.
    EXPECT_FALSE(save.GetPreset(2));
    EXPECT_FALSE(save.GetPreset(-1));
    EXPECT_FALSE(save.GetPresets().Get(5));
    EXPECT_EQ(save.GetIndex(LoadoutSetWrapper()), -1);
    // Equipping an empty handle is ignored: index 0 stays equipped.
    save.EquipPreset(save.GetPreset(7));
    EXPECT_EQ(host().equippedIndex(), 0);
    save.EquipPreset(save.GetPreset(1));
    EXPECT_EQ(host().equippedIndex(), 1);
    EXPECT_EQ(save.GetIndex(save.GetEquippedLoadout()), 1);

    // With no save available the wrapper itself tests false, so a caller has to check it before
    // use.
    host().setLoadoutSaveAvailable(false);
    EXPECT_FALSE(GameWrapper(session).GetUserLoadoutSave());
}

TEST_F(HostTest, RestartKeepsTheSettings)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    // Each value set here differs from the plugin's default, so a restart that lost them would
    // fail the checks.
    console("game_range 7");
    console("ChangeMode 1");
    console("LockPreset 1");
    console("PresetStore 011");
    restart();
    EXPECT_EQ(cvar("game_range"), "7");
    EXPECT_EQ(cvar("ChangeMode"), "1");
    EXPECT_EQ(cvar("LockPreset"), "1");
    EXPECT_EQ(cvar("PresetStore"), "011");
    EXPECT_FALSE(std::filesystem::exists(host().keptValuesPath().string() + ".tmp"));
}

TEST_F(HostTest, MalformedKeptLinesAreSkippedWithAWarning)
{
    {
        std::ofstream out(host().keptValuesPath(), std::ios::binary); // LF on Windows too
        // Good lines stand before and after the broken ones, to show that reading goes on. The
        // open quote on the third line must end with that line; otherwise it would swallow the
        // ones after it, LockPreset among them.
        out << "game_range \"9\"\n"
            << "this line \"is\" broken\n"
            << "ChangeMode \"1\n"
            << "lonely\n"
            << "LockPreset \"1\"\n";
    }
    host().setGarage({"Alpha"});
    load();
    EXPECT_EQ(cvar("game_range"), "9");
    EXPECT_EQ(cvar("LockPreset"), "1");
    EXPECT_EQ(cvar("ChangeMode"), "0");
    auto path = host().keptValuesPath().string();
    // Lines are counted from 1 and good ones count too, so the first broken line is number 2.
    const std::pair<int, const char*> skipped[] = {
        {2, "more than a name and a value"}, {3, "an open quote"}, {4, "a name without a value"}};
    for (auto [line, why] : skipped)
        EXPECT_EQ(logCount("warning: " + path + ":" + std::to_string(line) + ": skipped malformed line (" + why + ")"),
                  1)
            << "line " << line;
}

// A module to load and a piece of text its error must contain, besides the path.
struct BadModule {
    const char* name;
    std::string path;
    const char* why;
};

TEST_F(HostTest, BadModulesAreRefusedAndNothingChanges)
{
    auto textFile = data_.path() / "Rotavo.so";
    // The padding makes the file longer than an ELF header, since a shorter one gets a different
    // message from the loader. The temporary stream closes at the end of the statement, so the
    // bytes are written before the load.
    std::ofstream(textFile) << "not a module\n" << std::string(4096, '-');
    // The system loader's own words: dlerror's, or the Windows error code.
#if defined(_WIN32)
    const char* notLibrary = "error 193"; // ERROR_BAD_EXE_FORMAT
#else
    const char* notLibrary = "invalid ELF header";
#endif
    // Each row gets one stage further than the row before: no file, a file the system will not
    // load, a library without the descriptor, and a descriptor with an unsupported version.
    const BadModule table[] = {
        {"missing", (data_.path() / "nowhere.so").string(), "no such file"},
        {"not a library", textFile.string(), notLibrary},
        {"no descriptor", NO_EXPORTS_MODULE_PATH, "no 'exports' descriptor"},
        {"wrong API version", WRONG_API_MODULE_PATH, "API version 94 is not supported"},
    };
    for (auto& row : table) {
        std::string error;
        auto p = corvex::sim::LoadedPlugin::load(row.path, error);
        EXPECT_EQ(p, nullptr) << row.name;
        EXPECT_NE(error.find(row.why), std::string::npos) << row.name << ": " << error;
        EXPECT_NE(error.find(row.path), std::string::npos) << row.name << ": " << error;
        EXPECT_TRUE(host().cvars().empty()) << row.name;
        EXPECT_TRUE(host().hookedEvents().empty()) << row.name;
        EXPECT_TRUE(host().notifiers().empty()) << row.name;
        EXPECT_TRUE(log().empty()) << row.name;
        // The last two modules have to be opened before they can be refused, so the refusal must
        // also close them again.
        EXPECT_FALSE(corvex::sim::ModuleFile::isLoaded(row.path)) << row.name;
    }
}

TEST_F(HostTest, WrongApiModuleIsNotAskedForAnObject)
{
    std::string error;
    EXPECT_EQ(corvex::sim::LoadedPlugin::load(WRONG_API_MODULE_PATH, error), nullptr);
    auto m = corvex::sim::ModuleFile::open(WRONG_API_MODULE_PATH, error);
    ASSERT_TRUE(m) << error;
    auto wasCreated = reinterpret_cast<bool (*)()>(m->symbol("wasCreated"));
    // An assertion, not an expectation, because the next line calls through this pointer.
    ASSERT_NE(wasCreated, nullptr);
    EXPECT_FALSE(wasCreated());
}

} // namespace
