// The kept values file as the host reads and writes it: a save writes only its
// own lines, in the file where it is, with its mode and owner, and leaves no
// temporary file; a file it cannot read is never replaced, a failed save is an
// error with its reason, two processes saving over and over lose no line, and
// the warnings about junk are capped.

#include <csignal>
#include <fstream>
#include <sstream>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "module_file.h"
#include "script.h"
#include "support/plugin_fixture.h"

namespace {

using rotavo_test::PluginTest;
using testing::HasSubstr;
namespace fs = std::filesystem;

// Root passes every permission check (CI runs as root). While one of these lives,
// the calling thread does without that, so root meets a file's mode as its owner.
class WithoutPermissionBypass {
public:
    WithoutPermissionBypass()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutPermissionBypass()
    {
        if (lowered_)
            syscall(SYS_capset, &header_, saved_);
    }
    bool lowered() const { return lowered_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

class KeptFile : public PluginTest {
protected:
    static std::string bytesOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Temporary files a save left behind in the data folder.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(data_.path(), ec))
            if (entry.path().extension() == ".tmp")
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Loads with a kept values file that cannot be read: the error names the
    // file and the reason, the plugin starts on its defaults, and the unload
    // saves nothing and says why.
    void expectUnreadableIsNeverReplaced(const std::string& reason)
    {
        host().setGarage({"Alpha", "Bravo"});
        load();
        const std::string path = host().keptValuesPath().string();
        EXPECT_EQ(logCount("error: cannot read " + path + ": " + reason +
                           "; Rotavo starts on its defaults and will not save over the file"),
                  1)
            << testing::PrintToString(log());
        EXPECT_EQ(cvar("game_range"), "3");
        console("game_range 7");

        std::string error;
        EXPECT_FALSE(tryUnload(error));
        EXPECT_THAT(error, HasSubstr("the settings of Rotavo were not saved: cannot read " + path + ": " + reason));
        EXPECT_TRUE(host().cvars().empty()) << "the plugin stayed half-loaded";
        EXPECT_FALSE(corvex::sim::ModuleFile::isLoaded(rotavo_test::modulePath()));
        EXPECT_THAT(leftovers(), testing::IsEmpty());
    }
};

TEST_F(KeptFile, FolderInThePlaceOfTheFileIsReportedAndNeverReplaced)
{
    fs::create_directory(host().keptValuesPath());
    write(host().keptValuesPath() / "notes", "kept");
    expectUnreadableIsNeverReplaced("Is a directory");
    EXPECT_TRUE(fs::is_directory(host().keptValuesPath()));
    EXPECT_EQ(bytesOf(host().keptValuesPath() / "notes"), "kept");
}

// A FIFO or a device in the file's place is refused as it is opened, without
// waiting for a writer that never comes; here a link to /dev/null.
TEST_F(KeptFile, NotARegularFileIsReportedAndNeverReplaced)
{
    fs::create_symlink("/dev/null", host().keptValuesPath());
    expectUnreadableIsNeverReplaced("not a regular file");
    EXPECT_TRUE(fs::is_symlink(host().keptValuesPath()) && fs::read_symlink(host().keptValuesPath()) == "/dev/null");
}

TEST_F(KeptFile, FileWithoutReadPermissionIsReportedAndNeverReplaced)
{
    WithoutPermissionBypass asOwner;
    if (geteuid() == 0 && !asOwner.lowered())
        GTEST_SKIP() << "root reads a file whatever its mode, and could not give that up";
    const std::string kept = "ChangeMode \"1\"\nother_plugin \"x\"\n";
    write(host().keptValuesPath(), kept);
    fs::permissions(host().keptValuesPath(), fs::perms::none);
    expectUnreadableIsNeverReplaced("Permission denied");
    fs::permissions(host().keptValuesPath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(bytesOf(host().keptValuesPath()), kept);
}

// Restores the file size limit and SIGXFSZ when a test is done with them.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

struct FailedSave {
    const char* name;
    std::function<void(const fs::path& data)> arrange; // breaks the data folder after the load
    std::string reason;                                // in the error, after the path it names
};

TEST_F(KeptFile, FailedSaveIsAnErrorWithItsReasonAndStillUnloads)
{
    const std::string kept = "ChangeMode \"1\"\nother_plugin \"x\"\n";
    std::unique_ptr<FileSizeLimit> limit;
    const FailedSave table[] = {
        {"the data folder is a file",
         [](const fs::path& data) {
             fs::remove_all(data);
             write(data, "a file");
         },
         "cannot create the data folder " + data_.path().string() + ": a file of that name is in the way"},
        {"the lock file is a folder", [](const fs::path& data) { fs::create_directory(data / "config.cfg.lock"); },
         "cannot open the lock file"},
        // As a full disk does: the write of the temporary file fails part way.
        {"the disk takes no more", [&](const fs::path&) { limit = std::make_unique<FileSizeLimit>(16); },
         "File too large"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        fs::create_directories(data_.path());
        write(host().keptValuesPath(), kept);
        host().setGarage({"Alpha", "Bravo"});
        load();
        EXPECT_EQ(cvar("ChangeMode"), "1");
        console("game_range 7");
        row.arrange(data_.path());

        std::string error;
        EXPECT_FALSE(tryUnload(error));
        limit.reset();
        EXPECT_THAT(error, HasSubstr("the settings of Rotavo were not saved: "));
        EXPECT_THAT(error, HasSubstr(row.reason));
        EXPECT_TRUE(host().cvars().empty()) << "the plugin stayed half-loaded";
        EXPECT_FALSE(corvex::sim::ModuleFile::isLoaded(rotavo_test::modulePath()));
        if (fs::is_directory(data_.path())) {
            EXPECT_EQ(bytesOf(host().keptValuesPath()), kept);
            EXPECT_THAT(leftovers(), testing::IsEmpty());
        }
        fs::remove_all(data_.path());
    }
}

TEST_F(KeptFile, ReadOnlyFolderFailsTheSave)
{
    WithoutPermissionBypass asOwner;
    if (geteuid() == 0 && !asOwner.lowered())
        GTEST_SKIP() << "root writes into a read-only folder, and could not give that up";
    host().setGarage({"Alpha"});
    load();
    fs::permissions(data_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(tryUnload(error));
    fs::permissions(data_.path(), fs::perms::owner_all);
    EXPECT_THAT(error, HasSubstr("Permission denied"));
    EXPECT_FALSE(fs::exists(host().keptValuesPath()));
}

// corvex-sim's unload and restart report a failed save as an error line and
// count it, so the program exits non-zero; restart does not load again.
TEST_F(KeptFile, UnloadAndRestartReportAFailedSave)
{
    for (const char* verb : {"unload", "restart"}) {
        SCOPED_TRACE(verb);
        corvex::sim::SimContext sim;
        std::ostringstream out;
        sim.out = &out;
        sim.pluginPath = rotavo_test::modulePath();
        sim.dataDir = data_.path();
        std::string error;
        ASSERT_TRUE(corvex::sim::runLine(sim, "load", error)) << error;
        fs::create_directory(data_.path() / "config.cfg.lock");
        EXPECT_FALSE(corvex::sim::runLine(sim, verb, error));
        EXPECT_THAT(error, HasSubstr("the settings of Rotavo were not saved: cannot open the lock file"));
        EXPECT_EQ(sim.failedSaves, 1);
        EXPECT_EQ(sim.plugin, nullptr);
        fs::remove(data_.path() / "config.cfg.lock");
    }
}

// Two processes on one data folder, each saving its own variables over and
// over beside lines no session owns: every line of both survives, with each
// variable's last value.
TEST_F(KeptFile, TwoProcessesSavingOverAndOverLoseNoLine)
{
    constexpr int kForeign = 5000;
    constexpr int kSaves = 60;
    std::string foreign;
    for (int i = 0; i < kForeign; ++i)
        foreign += "foreign_" + std::to_string(i) + " \"" + std::to_string(i) + "\"\n";
    write(host().keptValuesPath(), foreign);

    auto saver = [&](const std::string& prefix) {
        auto session = host().openSession(prefix);
        std::vector<CVarWrapper> mine;
        for (int i = 0; i < 10; ++i)
            mine.push_back(
                host().registerCvar(session->id, prefix + std::to_string(i), "", "", true, false, 0, false, 0, true));
        for (int round = 1; round <= kSaves; ++round) {
            for (auto& v : mine)
                v.setValue(round);
            std::string error;
            if (!host().storeKeptValues(*session, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                _exit(1);
            }
        }
        _exit(0);
    };
    pid_t alpha = fork();
    if (alpha == 0)
        saver("alpha_");
    pid_t bravo = fork();
    if (bravo == 0)
        saver("bravo_");
    for (pid_t child : {alpha, bravo}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }

    auto kept = host().readKeptValues(false);
    EXPECT_EQ(kept.size(), size_t(kForeign + 20));
    for (int i = 0; i < kForeign; ++i)
        EXPECT_EQ(kept["foreign_" + std::to_string(i)], std::to_string(i)) << "a line of no session was lost";
    for (const char* prefix : {"alpha_", "bravo_"})
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(kept[prefix + std::to_string(i)], std::to_string(kSaves)) << prefix << i;
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

// The host owns only the lines of what its session changed: every other line
// stays byte for byte, in its place, with its line end, even one it cannot read
// (warned about at each load), and another session's save made meanwhile stays.
TEST_F(KeptFile, SaveChangesOnlyTheLinesOfWhatTheSessionChanged)
{
    using namespace std::string_literals;
    const std::string path = host().keptValuesPath().string();
    const std::string head = "\xEF\xBB\xBF// kept by hand\r\n"
                             "other-plugin.opt \"1\"\n"
                             "bind F1 \"ChangePreset\"\n"
                             "fx.raw C:\\dir\\f\n"
                             "with-nul \"a\0b\"\n"s
                             "game_range \"5\"\r\n";
    const std::string tail = "\r  # a note without a line end";
    write(path, head + "ChangeMode \"0\"" + tail);
    host().setGarage({"Alpha", "Bravo"});
    load();
    EXPECT_EQ(cvar("game_range"), "5");
    const std::vector<std::string> warned = {"warning: " + path +
                                                 ":3: skipped malformed line (more than a name and a value)",
                                             "warning: " + path + ":5: skipped malformed line (control byte 0x00)"};
    EXPECT_THAT(log(), testing::IsSupersetOf(warned));
    // Another session of the plugin saves its change meanwhile.
    write(path, head + "ChangeMode \"1\"" + tail);
    console("game_range 9");
    unload();

    std::string expected = head + "ChangeMode \"1\"" + tail;
    expected.replace(expected.find("game_range \"5\""), 14, "game_range \"9\"");
    // Appended in the file's own line end: the variables it lacked.
    expected += "\r\nrv_enabled \"1\"\r\ngame_count \"0\"\r\nLockPreset \"0\"\r\nPresetStore \"11\"\r\n";
    EXPECT_EQ(bytesOf(path), expected);

    host().reset();
    host().setDataDir(data_.path());
    host().setGarage({"Alpha", "Bravo"});
    load();
    EXPECT_EQ(cvar("game_range"), "9");
    EXPECT_EQ(cvar("ChangeMode"), "1");
    EXPECT_THAT(log(), testing::IsSupersetOf(warned)) << "the lines it cannot read were not kept";
    unload();
    EXPECT_EQ(bytesOf(path), expected) << "a save without a change rewrote lines";
}

// Every name a plugin may register reads back from the file: the writer quotes
// a name that would not read back bare.
TEST_F(KeptFile, EveryNameRegistrationTakesReadsBack)
{
    // First, a name that begins with a byte-order mark lands at the file's start.
    const std::vector<std::string> names = {"\xEF\xBB\xBFmarked",
                                            "other-plugin.opt",
                                            "a:b",
                                            "with space",
                                            "#hash",
                                            "//slashes",
                                            "quote\"d",
                                            "back\\slash",
                                            "tab\tand\nbreak",
                                            "",
                                            "caf\xC3\xA9",
                                            std::string("n\0l", 3),
                                            "x\x7F"};
    auto session = host().openSession("Names");
    for (size_t i = 0; i < names.size(); ++i)
        host()
            .registerCvar(session->id, names[i], "", "", true, false, 0, false, 0, true)
            .setValue("value " + std::to_string(i));
    std::string error;
    ASSERT_TRUE(host().storeKeptValues(*session, error)) << error;
    host().closeSession(*session);

    auto again = host().openSession("Names");
    for (const auto& name : names)
        host().registerCvar(again->id, name, "", "", true, false, 0, false, 0, true);
    host().assignKeptValues(*again);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(host().findCvar(names[i]).getStringValue(), "value " + std::to_string(i))
            << testing::PrintToString(names[i]) << " in\n"
            << bytesOf(host().keptValuesPath());
    EXPECT_THAT(log(), testing::IsEmpty()) << "no line of its own is malformed";
}

// The file, or the file a link leads to, is replaced in its place with its mode
// and owner; a new file gets 0666 less the umask.
struct KeptPlace {
    const char* name;
    const char* link; // the kept values path is a link to this, in the data folder; or none
    int mode;         // of an existing file; -1 for a new file
    mode_t umask;
    int expectedMode;
};

TEST_F(KeptFile, SaveKeepsTheLinkModeAndOwner)
{
    const KeptPlace table[] = {
        {"a link to a file elsewhere", "dotfiles/corvex.cfg", 0640, 022, 0640},
        {"a private file", nullptr, 0600, 022, 0600},
        {"a file open to all", nullptr, 0666, 022, 0666},
        {"a new file", nullptr, -1, 027, 0640},
        {"a new file, no umask", nullptr, -1, 0, 0666},
    };
    const bool root = geteuid() == 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        fs::path real = host().keptValuesPath();
        if (row.link) {
            real = data_.path() / row.link;
            fs::create_directories(real.parent_path());
            fs::create_symlink(row.link, host().keptValuesPath());
        }
        if (row.mode >= 0) {
            write(real, "ChangeMode \"1\"\n");
            ASSERT_EQ(chmod(real.c_str(), mode_t(row.mode)), 0);
            if (root) {
                ASSERT_EQ(chown(real.c_str(), 4321, 4322), 0);
            }
        }
        mode_t old = umask(row.umask);
        host().setGarage({"Alpha"});
        load();
        console("game_range 9");
        unload();
        umask(old);

        if (row.link) {
            EXPECT_TRUE(fs::is_symlink(host().keptValuesPath()) &&
                        fs::read_symlink(host().keptValuesPath()) == row.link)
                << "the link was replaced";
        }
        EXPECT_THAT(bytesOf(real), HasSubstr("game_range \"9\""));
        struct stat st {};
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(row.expectedMode));
        if (root && row.mode >= 0) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        for (const auto& folder : {data_.path(), real.parent_path()})
            for (auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        fs::remove_all(data_.path());
        fs::create_directories(data_.path());
    }
}

// Temporary files of killed saves, some under this process's own id (a later
// process given the same id, as in containers): the next save removes them
// under the lock, and a name it cannot take makes it take another.
TEST_F(KeptFile, LeftoversOfKilledSavesGoAndNeverBlockASave)
{
    const std::string path = host().keptValuesPath().string();
    write(path, "ChangeMode \"1\"\n");
    auto temporary = [&](int pid, int n) {
        return path + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
    };
    // Names that cannot be removed: folders with something in them.
    for (int n = 0; n < 64; ++n) {
        fs::create_directory(temporary(getpid(), n));
        write(temporary(getpid(), n) + "/inside", "x");
    }
    for (int n = 64; n < 128; ++n)
        write(temporary(getpid(), n), std::string(64 * 1024, 'x'));
    write(temporary(999999, 0), "x");
    write(path + ".notes.tmp", "the user's own");

    host().setGarage({"Alpha"});
    load();
    console("game_range 9");
    unload();
    EXPECT_THAT(bytesOf(path), HasSubstr("game_range \"9\""));
    EXPECT_EQ(leftovers().size(), 65u) << "64 folders and the user's file";
    EXPECT_TRUE(fs::exists(path + ".notes.tmp"));
    EXPECT_FALSE(fs::exists(temporary(999999, 0)));
}

// Junk costs a few console lines, not one a line: the first 20 warnings, then
// one line with the count of the rest. The good lines among it are read.
TEST_F(KeptFile, WarningsAboutJunkAreCapped)
{
    std::string text = "game_range \"9\"\n";
    for (int i = 0; i < 5000; ++i)
        text += "junk line " + std::to_string(i) + "\n";
    text += "LockPreset \"1\"\n";
    write(host().keptValuesPath(), text);
    host().setGarage({"Alpha"});
    load();
    EXPECT_EQ(cvar("game_range"), "9");
    EXPECT_EQ(cvar("LockPreset"), "1");
    const std::string path = host().keptValuesPath().string();
    std::vector<std::string> warnings;
    for (const auto& line : log())
        if (line.rfind("warning: ", 0) == 0)
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_EQ(warnings[0], "warning: " + path + ":2: skipped malformed line (more than a name and a value)");
    EXPECT_EQ(warnings[19], "warning: " + path + ":21: skipped malformed line (more than a name and a value)");
    EXPECT_EQ(warnings[20], "warning: " + path + ": 4980 more malformed lines skipped");
}

} // namespace
