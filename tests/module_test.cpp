// The module as the host's loader sees it: descriptor, exports, entry points, start and stop.

#include <array>
#include <cstdio>
#include <cstring>
#include <set>

#include "support/plugin_state.h"
#include "module_file.h"
#include "support/plugin_fixture.h"

namespace {

using Corvex::Plugin::CorvexPlugin;
using Corvex::Plugin::PluginDescriptor;
using corvex::sim::ModuleFile;
using rotavo::Rotavo;
using rotavo_test::listedNames;
using rotavo_test::modulePath;
using rotavo_test::PluginTest;
using rotavo_test::selectionEntries;

// A failed open is recorded with its reason but does not stop the test, and null comes back, so
// callers assert on the result before using it. The returned pointer owns the open module: symbols
// looked up through it are good only while it lives.
std::unique_ptr<ModuleFile> openModule()
{
    std::string error;
    auto m = ModuleFile::open(modulePath(), error);
    EXPECT_NE(m, nullptr) << error;
    return m;
}

// Copies the bytes out instead of casting the address, so neither alignment nor aliasing rules
// matter. T must be trivially copyable, and the caller keeps offset + sizeof(T) inside the record.
template <typename T> T readAt(const unsigned char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Reads the exported record at fixed offsets, as a separately built host would. With 8-byte
// pointers the layout is: a 4-byte number at 0, padding to 8, four string pointers at 8, 16, 24
// and 32, a 4-byte number at 40, padding to 48, then two function pointers at 48 and 56. A field
// added, reordered or resized moves what follows it and fails here.
TEST(Descriptor, MatchesTheRecordByteForByte)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    auto* bytes = static_cast<const unsigned char*>(m->symbol("exports"));
    ASSERT_NE(bytes, nullptr);

    // Least significant byte first: 95 is stored as 95, 0, 0, 0.
    const unsigned char api[4] = {95, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, api, 4), 0);
    const unsigned char zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 4, zeros, 4), 0) << "padding after apiVersion";
    EXPECT_EQ(std::memcmp(bytes + 44, zeros, 4), 0) << "padding after typeFlags";
    const unsigned char flags[4] = {1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 40, flags, 4), 0);

    // Only the file name is looked for, since the directory in front of it depends on how the
    // build names its sources.
    std::string source = readAt<const char*>(bytes, 8);
    EXPECT_NE(source.find("Rotavo.cpp"), std::string::npos) << source;
    EXPECT_STREQ(readAt<const char*>(bytes, 16), "Rotavo");
    EXPECT_STREQ(readAt<const char*>(bytes, 24), "Rotavo");
    EXPECT_STREQ(readAt<const char*>(bytes, 32), "1.2.2.40");
    // The record and the named exports must lead to the same two functions, whichever way a loader
    // finds them.
    EXPECT_EQ(readAt<void*>(bytes, 48), m->symbol("getPlugin"));
    EXPECT_EQ(readAt<void*>(bytes, 56), m->symbol("deleteMe"));
}

#if !defined(_WIN32) // Windows builds check the DLL's table in tests/windows (dumpbin or objdump).
// Checks the dynamic symbol table in both directions: the first loop rejects a name that is not
// expected, the second reports one that is missing. Names are compared demangled, and the set
// merges symbols that demangle alike, such as the variants of one constructor.
TEST(Exports, OnlyWhatTheLoaderNeeds)
{
    std::string command = "nm -D --defined-only -C '" + modulePath().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        s.erase(s.find_last_not_of("\n") + 1);
        // "<address> <type> <name>"
        auto space = s.find(' ', s.find(' ') + 1);
        // The name starts after the second space and runs to the end of the line, so names with
        // spaces stay whole. In "0000000000001139 T getPlugin" the spaces are at 16 and 18 and the
        // name starts at 19.
        names.insert(s.substr(space + 1));
    }
    // A nonzero status means nm could not run or failed. Without this stop, the loops below would
    // judge an empty or partial list.
    ASSERT_EQ(pclose(pipe), 0);

    std::set<std::string> allowed = {"getPlugin", "deleteMe", "exports", "vtable for Corvex::Plugin::CorvexPlugin"};
    for (auto& name : names) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        bool baseMember = name.rfind("Corvex::Plugin::CorvexPlugin::", 0) == 0;
        EXPECT_TRUE(baseMember || allowed.count(name)) << "unexpected export: " << name;
    }
    for (auto& name : {"getPlugin", "deleteMe", "exports", "vtable for Corvex::Plugin::CorvexPlugin",
                       "Corvex::Plugin::CorvexPlugin::onLoad()", "Corvex::Plugin::CorvexPlugin::onUnload()",
                       "Corvex::Plugin::CorvexPlugin::~CorvexPlugin()"})
        EXPECT_TRUE(names.count(name)) << "missing export: " << name;
}
#endif

// Entry points, called by hand as a loader would.
class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = openModule();
        ASSERT_TRUE(module);
        desc = static_cast<const PluginDescriptor*>(module->symbol("exports"));
        ASSERT_NE(desc, nullptr);
    }
    // The order matters: destroyFn is code inside the module and desc points into it, so the
    // object goes first and the mapping second. Tests that have already destroyed the object pass
    // through here too, which relies on a repeated deleteMe doing nothing.
    void TearDown() override
    {
        desc->destroyFn();
        module.reset();
        EXPECT_FALSE(ModuleFile::isLoaded(modulePath())) << "the module stayed mapped after it was closed";
    }
    std::unique_ptr<ModuleFile> module;
    const PluginDescriptor* desc = nullptr;
};

// getPlugin hands out the address of the module's own shared_ptr, not a copy. Two calls therefore
// give equal addresses and the count stays at 1.
TEST_F(EntryPoints, GetPluginTwiceGivesTheSameObject)
{
    auto* first = desc->createFn();
    CorvexPlugin* object = first->get();
    auto* second = desc->createFn();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->get(), object);
    EXPECT_EQ(first->use_count(), 1);
}

// The first call comes before any object exists. Afterwards owner can still be read, because it
// points at the shared_ptr inside the module, which outlives the object it held.
TEST_F(EntryPoints, DeleteMeWithoutObjectAndTwiceDoesNothing)
{
    desc->destroyFn();
    auto* owner = desc->createFn();
    ASSERT_TRUE(*owner);
    desc->destroyFn();
    EXPECT_FALSE(*owner);
    desc->destroyFn();
    EXPECT_FALSE(*owner);
}

// The module's pointer and the host's copy make two owners. deleteMe drops one, leaving a count of
// 1, and the object dies only with the host's copy.
TEST_F(EntryPoints, HostCopyKeepsTheObjectAliveAfterDeleteMe)
{
    std::shared_ptr<CorvexPlugin> hostCopy = *desc->createFn();
    std::weak_ptr<CorvexPlugin> watch = hostCopy;
    desc->destroyFn();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(hostCopy.use_count(), 1);
    hostCopy.reset();
    EXPECT_TRUE(watch.expired());
}

// Each handle gets a deleter that notes its name. The object holds the only reference to each, so
// both deleters run inside destroyFn, in the order the object lets go. The list is captured by
// reference and must outlive the object.
TEST_F(EntryPoints, DestroyingTheObjectReleasesTheGatewayThenTheConsole)
{
    std::vector<std::string> released;
    auto session = std::make_shared<corvex::sdk::PluginSession>();
    auto* owner = desc->createFn();
    (*owner)->consoleManager =
        std::shared_ptr<CVarManagerWrapper>(new CVarManagerWrapper(session), [&](CVarManagerWrapper* p) {
            released.push_back("console");
            delete p;
        });
    (*owner)->gameGateway = std::shared_ptr<GameWrapper>(new GameWrapper(session), [&](GameWrapper* p) {
        released.push_back("gateway");
        delete p;
    });
    desc->destroyFn();
    EXPECT_EQ(released, (std::vector<std::string>{"gateway", "console"}));
}

// The base class's special members as the module exports them, called through
// their exported symbols so that the module's own definitions are the ones tested.
class BaseClassExports : public ::testing::Test {
protected:
    using Ctor = void (*)(void*);
    using CopyCtor = void (*)(void*, const void*);
    using Assign = void* (*)(void*, const void*);
    using Dtor = void (*)(void*);

    // Raw, aligned memory with no automatic construction or destruction, so that the exported
    // functions do both. get() is valid only between a construct call and the matching destroy.
    struct Storage {
        alignas(CorvexPlugin) unsigned char bytes[sizeof(CorvexPlugin)];
        CorvexPlugin& get() { return *reinterpret_cast<CorvexPlugin*>(bytes); }
    };

    void SetUp() override
    {
        module = openModule();
        ASSERT_TRUE(module);
        construct = sym<Ctor>(kNames.construct);
        copyConstruct = sym<CopyCtor>(kNames.copyConstruct);
        moveConstruct = sym<CopyCtor>(kNames.moveConstruct);
        copyAssign = sym<Assign>(kNames.copyAssign);
        moveAssign = sym<Assign>(kNames.moveAssign);
        destroy = sym<Dtor>(kNames.destroy);
    }

    // The names the compiler that built the module gives these members.
    struct Names {
        // The tables below fill these by position, so their order must match this one.
        const char *construct, *copyConstruct, *moveConstruct, *copyAssign, *moveAssign, *destroy;
    };
#if defined(_MSC_VER)
    // Visual Studio's decoration: ??0 constructor, ??4 assignment, ??1 destructor,
    // then the scope (class@namespaces@@), QEAA (public, near, __cdecl x64 member),
    // the return and the parameters: AEBV012@ const&, $$QEAV012@ &&, XZ none.
    static constexpr Names kNames = {
        "??0CorvexPlugin@Plugin@Corvex@@QEAA@XZ",
        "??0CorvexPlugin@Plugin@Corvex@@QEAA@AEBV012@@Z",
        "??0CorvexPlugin@Plugin@Corvex@@QEAA@$$QEAV012@@Z",
        "??4CorvexPlugin@Plugin@Corvex@@QEAAAEAV012@AEBV012@@Z",
        "??4CorvexPlugin@Plugin@Corvex@@QEAAAEAV012@$$QEAV012@@Z",
        "??1CorvexPlugin@Plugin@Corvex@@QEAA@XZ",
    };
#else
    // The Itanium C++ ABI of GCC and Clang (mingw-w64's too): the complete-object
    // constructor C1 and destructor D1.
    static constexpr Names kNames = {
        "_ZN6Corvex6Plugin12CorvexPluginC1Ev",    "_ZN6Corvex6Plugin12CorvexPluginC1ERKS1_",
        "_ZN6Corvex6Plugin12CorvexPluginC1EOS1_", "_ZN6Corvex6Plugin12CorvexPluginaSERKS1_",
        "_ZN6Corvex6Plugin12CorvexPluginaSEOS1_", "_ZN6Corvex6Plugin12CorvexPluginD1Ev",
    };
#endif
    // A missing symbol is reported by name and returned as null without stopping, so one run lists
    // all the missing ones. The test asserts on the pointers before calling them.
    template <typename F> F sym(const char* name)
    {
        void* p = module->symbol(name);
        EXPECT_NE(p, nullptr) << name << " is not exported";
        return reinterpret_cast<F>(p);
    }

    std::unique_ptr<ModuleFile> module;
    // These are called as plain functions with the object's address as first argument, which is
    // where the 64-bit ABIs named above pass this. They point into the module and must not be
    // called once it is closed.
    Ctor construct = nullptr;
    CopyCtor copyConstruct = nullptr, moveConstruct = nullptr;
    Assign copyAssign = nullptr, moveAssign = nullptr;
    Dtor destroy = nullptr;
};

// Follows the owner counts through each operation. For the console: the local handle is 1, a makes
// 2, b makes 3, moving b to c leaves 3, and copying a into d makes 4. Moving c into d drops d's
// share and transfers c's, leaving 3: the local, a and d.
TEST_F(BaseClassExports, ShareTakeOverAndRelease)
{
    ASSERT_TRUE(construct && copyConstruct && moveConstruct && copyAssign && moveAssign && destroy);
    auto session = std::make_shared<corvex::sdk::PluginSession>();
    auto console = std::make_shared<CVarManagerWrapper>(session);
    auto gateway = std::make_shared<GameWrapper>(session);

    Storage a, b, c, d;
    construct(a.bytes);
    EXPECT_FALSE(a.get().consoleManager);
    EXPECT_FALSE(a.get().gameGateway);
    a.get().consoleManager = console;
    a.get().gameGateway = gateway;

    copyConstruct(b.bytes, a.bytes); // shares: one more owner each
    EXPECT_EQ(console.use_count(), 3);
    EXPECT_EQ(gateway.use_count(), 3);

    moveConstruct(c.bytes, b.bytes); // takes over: the source is left empty
    EXPECT_FALSE(b.get().consoleManager);
    EXPECT_FALSE(b.get().gameGateway);
    EXPECT_EQ(console.use_count(), 3);

    construct(d.bytes);
    d.get().gameGateway = std::make_shared<GameWrapper>(session);
    // d is the sole owner of this second gateway, so it expires as soon as the assignment replaces
    // it.
    std::weak_ptr<GameWrapper> previous = d.get().gameGateway;
    EXPECT_EQ(copyAssign(d.bytes, a.bytes), d.bytes);
    EXPECT_TRUE(previous.expired()) << "copy assignment kept the handle it replaced";
    EXPECT_EQ(console.use_count(), 4);

    EXPECT_EQ(moveAssign(d.bytes, c.bytes), d.bytes); // d's old shares released, c's taken over
    EXPECT_FALSE(c.get().consoleManager);
    EXPECT_FALSE(c.get().gameGateway);
    EXPECT_EQ(d.get().consoleManager, console);
    EXPECT_EQ(d.get().gameGateway, gateway);
    EXPECT_EQ(console.use_count(), 3);
    EXPECT_EQ(gateway.use_count(), 3);

    // The emptied b and c are destroyed as well: a moved-from object is still an object. The
    // counts then fall back to the local handles alone.
    for (Storage* s : {&a, &b, &c, &d})
        destroy(s->bytes);
    EXPECT_EQ(console.use_count(), 1);
    EXPECT_EQ(gateway.use_count(), 1);
}

class Lifecycle : public PluginTest {};

TEST_F(Lifecycle, GetPluginAfterDeleteMeCreatesAFreshObject)
{
    host().setGarage({"Alpha"});
    load();
    console("PresetStore 0");
    auto& old = static_cast<Rotavo&>(plugin().plugin());
    ASSERT_EQ(selectionEntries(old), (rotavo::PresetSelection::Entries{{"Alpha", false}}));
    const PluginDescriptor& desc = plugin().descriptor();
    desc.destroyFn(); // the host's own copy keeps the old object

    auto* again = desc.createFn();
    ASSERT_TRUE(*again);
    auto* fresh = static_cast<Rotavo*>(again->get());
    ASSERT_NE(fresh, &old);
    EXPECT_TRUE(listedNames(*fresh).empty());
    EXPECT_TRUE(selectionEntries(*fresh).empty());
    EXPECT_FALSE(fresh->consoleManager);
    EXPECT_FALSE(fresh->gameGateway);
}

// The values are read after the unload, so they show what was kept for the next start: the count
// of 4 is gone, while the ticks for Alpha and Charlie stay.
TEST_F(Lifecycle, OnUnloadZeroesTheCountAndStoresTheSelection)
{
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    console("game_count 4");
    console("PresetStore 101");
    unload();
    auto kept = host().readKeptValues();
    EXPECT_EQ(kept["game_count"], "0");
    EXPECT_EQ(kept["PresetStore"], "101");
}

// With no garage set there is no preset to tick, and an empty selection must not overwrite the
// stored text.
TEST_F(Lifecycle, OnUnloadWithNoPresetsKeepsTheStoredText)
{
    load();
    console("PresetStore 0110");
    unload();
    EXPECT_EQ(host().readKeptValues()["PresetStore"], "0110");
}

// The console is moved into the object, so the test keeps only a weak_ptr. It has to survive
// deleteMe and expire when the module closes, which shows that the module holds a share of its
// own. desc is not used after m.reset(), as it points into the module.
TEST_F(Lifecycle, ConsoleHandleOutlivesDeleteMeUntilTheModuleCloses)
{
    std::string error;
    auto m = ModuleFile::open(modulePath(), error);
    ASSERT_TRUE(m) << error;
    auto* desc = static_cast<const PluginDescriptor*>(m->symbol("exports"));
    auto session = host().openSession("Rotavo");
    auto console = std::make_shared<CVarManagerWrapper>(session);
    std::weak_ptr<CVarManagerWrapper> watch = console;
    {
        CorvexPlugin& object = **desc->createFn();
        object.consoleManager = std::move(console);
        object.gameGateway = std::make_shared<GameWrapper>(session);
        object.onLoad();
        object.onUnload();
    }
    desc->destroyFn();
    EXPECT_FALSE(watch.expired()) << "logMessage's console went with the object";
    host().closeSession(*session);
    m.reset();
    EXPECT_TRUE(watch.expired());
}

// A host that keeps the module loaded and creates the plugin again: the new object
// starts as one in a freshly loaded module does, whatever the old one left behind.
TEST_F(Lifecycle, APluginCreatedAgainInAModuleThatStayedLoadedStartsOver)
{
    std::string error;
    auto m = ModuleFile::open(modulePath(), error);
    ASSERT_TRUE(m) << error;
    auto* desc = static_cast<const PluginDescriptor*>(m->symbol("exports"));
    host().setGarage({"Alpha", "Bravo"});
    host().setMatch({.online = true});
    auto start = [&] {
        auto session = host().openSession("Rotavo");
        CorvexPlugin& object = **desc->createFn();
        object.consoleManager = std::make_shared<CVarManagerWrapper>(session);
        object.gameGateway = std::make_shared<GameWrapper>(session);
        object.onLoad();
        return session;
    };
    // createFn returns the existing object here, so no reference has to be carried over from
    // start. onUnload runs while the object and its session still exist; the session closes last.
    auto stop = [&](const std::shared_ptr<corvex::sdk::PluginSession>& session) {
        (*desc->createFn())->onUnload();
        desc->destroyFn();
        host().closeSession(*session);
    };

    // The first object ends in the middle of a map load, after a ready-up, with a
    // match counted and the clock run on, locked and switched off.
    auto first = start();
    raise("preload");
    raise("ready");
    // The 60th update counts the game and the other 59 add nothing, so the count is 1.
    raise("tick", 119);
    ASSERT_EQ(cvarInt("game_count"), 1);
    console("LockPreset 1");
    console("rv_enabled 0");
    stop(first);

    auto second = start();
    EXPECT_EQ(host().hookedEvents().size(), 6u) << "switched off by the old object";
    // A third preset changes the stored text from two digits to three, but only if the rebuild is
    // let through.
    host().addPreset("Charlie");
    raise("listeners");
    EXPECT_EQ(cvar("PresetStore"), "111") << "the old ready-up or map load refused the rebuild";
    // One update alone must not count. With the next 59 it makes 60, and the game counts.
    raise("tick");
    EXPECT_EQ(cvarInt("game_count"), 0) << "the old clock counted on";
    raise("tick", 59);
    EXPECT_EQ(cvarInt("game_count"), 1) << "the old lock or spent counter stopped the count";
    // The host's total runs on across both objects, so only the difference is checked.
    uint64_t equips = host().equipCount();
    console("ChangePreset");
    EXPECT_EQ(host().equipCount(), equips + 1) << "the old map load refused the switch";
    stop(second);
}

// Stops at 59 updates, one short of a game. If the counter survived, the single update after the
// reload would be the 60th and count; starting from zero, it takes 59 more.
TEST_F(Lifecycle, UnloadUnmapsTheModuleAndAReloadStartsOver)
{
    host().setGarage({"Alpha", "Bravo"});
    host().setMatch({.online = true});
    load();
    raise("tick", 59);
    EXPECT_EQ(cvarInt("game_count"), 0);
    unload();
    EXPECT_FALSE(corvex::sim::ModuleFile::isLoaded(rotavo_test::modulePath()));

    load();
    raise("tick");
    EXPECT_EQ(cvarInt("game_count"), 0) << "the tick counter survived the reload";
    raise("tick", 59);
    EXPECT_EQ(cvarInt("game_count"), 1);
}

TEST_F(Lifecycle, TheSettingsPageIsReachable)
{
    load();
    auto* page = plugin().settingsWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetMenuTitle(), "Rotavo");
}

} // namespace
