// The kept values file as the host reads and writes it: a save writes only its
// own lines, in the file where it is, with its mode and owner, and leaves no
// temporary file; a file it cannot read is never replaced, a failed save is an
// error with its reason, two processes saving over and over lose no line (also
// through links to one file, and as two users of one group, whose lock no mere
// reader can open), a save that changed nothing writes nothing, bytes that are
// no text are refused, and the warnings about junk are capped.

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "module_file.h"
#include "script.h"
#include "support/plugin_fixture.h"

// Set while a test plays a file system that cannot flush a folder: the folder's
// fsync fails, the file's does not. Found by the SDK's calls before the C library's.
std::atomic<bool> folderFlushFails{false};

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (folderFlushFails && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return int(syscall(SYS_fsync, fd));
}

// Set while a test plays a system out of memory for a folder's listing.
std::atomic<bool> folderListingFails{false};

extern "C" DIR* fdopendir(int fd)
{
    if (folderListingFails) {
        errno = ENOMEM;
        return nullptr;
    }
    static auto real = reinterpret_cast<DIR* (*)(int)>(dlsym(RTLD_NEXT, "fdopendir"));
    return real(fd);
}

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
        // Never followed: in a folder others can write to, it could create or lock any file.
        {"the lock file is a link",
         [](const fs::path& data) { fs::create_symlink(data / "made-through-the-link", data / "config.cfg.lock"); },
         "cannot open the lock file " + (data_.path() / "config.cfg.lock").string() +
             ": Too many levels of symbolic links"},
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
            EXPECT_FALSE(fs::exists(data_.path() / "made-through-the-link"));
        }
        fs::remove_all(data_.path());
    }
}

// The host waits ten seconds for another writer's lock until told otherwise, and
// again after a reset. Told a shorter wait, a save waits that long, says so once
// with the wait it was told, gives up with the reason and leaves the file as it was.
TEST_F(KeptFile, SaveWaitsForTheLockAsLongAsTheHostIsTold)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(host().lockWait(), 10s);
    host().setLockWait(400ms);
    host().setGarage({"Alpha"});
    write(host().keptValuesPath(), "kept_by_hand \"1\"\n");
    load();
    console("game_range 9");
    // Another open of the lock file is another holder to flock, as another process is.
    int other = open((host().keptValuesPath().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tryUnload(error));
    auto waited = std::chrono::steady_clock::now() - start;
    close(other);
    EXPECT_GE(waited, 400ms);
    EXPECT_LT(waited, 5s) << "it waited about as long as the default";
    const std::string path = host().keptValuesPath().string();
    EXPECT_THAT(error, HasSubstr("cannot lock " + path + ".lock: another process has held it for 0.4 s"));
    EXPECT_EQ(logCount("waiting for another process to finish saving " + path + " (at most 0.4 s)"), 1)
        << testing::PrintToString(log());
    EXPECT_EQ(bytesOf(host().keptValuesPath()), "kept_by_hand \"1\"\n");
    host().reset();
    EXPECT_EQ(host().lockWait(), 10s);
}

// A read-only folder fails a save that has something to write; one that changed
// nothing takes no lock, writes nothing and is done.
TEST_F(KeptFile, ReadOnlyFolderFailsOnlyASaveThatChangedSomething)
{
    WithoutPermissionBypass asOwner;
    if (geteuid() == 0 && !asOwner.lowered())
        GTEST_SKIP() << "root writes into a read-only folder, and could not give that up";
    const std::string all = "rv_enabled \"1\"\ngame_range \"3\"\ngame_count \"0\"\nLockPreset \"0\"\n"
                            "ChangeMode \"1.0\"\nPresetStore \"1\"\n";
    struct Row {
        const char* name;
        std::string kept;    // config.cfg before the load; none when empty
        const char* console; // typed in the session, or none
        const char* failure; // in the error of a failed save, or none
    };
    const Row table[] = {
        {"nothing kept yet", "", nullptr, "Permission denied"},
        {"a value changed", all, "game_range 9", "Permission denied"},
        {"nothing changed", all, nullptr, nullptr},
        {"a value set back to what was read", all, "LockPreset 1\nLockPreset 0", nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        if (!row.kept.empty())
            write(host().keptValuesPath(), row.kept);
        host().setGarage({"Alpha"});
        load();
        std::istringstream typed(row.console ? row.console : "");
        for (std::string line; std::getline(typed, line);)
            console(line);
        fs::permissions(data_.path(), fs::perms::owner_read | fs::perms::owner_exec);
        std::string error;
        bool saved = tryUnload(error);
        fs::permissions(data_.path(), fs::perms::owner_all);
        EXPECT_EQ(saved, row.failure == nullptr) << error;
        if (row.failure) {
            EXPECT_THAT(error, HasSubstr(row.failure));
        }
        EXPECT_EQ(row.kept.empty() ? !fs::exists(host().keptValuesPath())
                                   : bytesOf(host().keptValuesPath()) == row.kept,
                  true);
        EXPECT_FALSE(fs::exists(host().keptValuesPath().string() + ".lock")) << "a lock was taken";
        fs::remove_all(data_.path());
        fs::create_directories(data_.path());
    }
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

// Two processes, each saving its own variables over and over beside lines no
// session owns: every line of both survives, with each variable's last value.
// The same when each has a data folder of its own whose config.cfg links to one
// file: they share the lock beside that file.
TEST_F(KeptFile, TwoProcessesSavingOverAndOverLoseNoLine)
{
    constexpr int kForeign = 5000;
    constexpr int kSaves = 60;
    std::string foreign;
    for (int i = 0; i < kForeign; ++i)
        foreign += "foreign_" + std::to_string(i) + " \"" + std::to_string(i) + "\"\n";

    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two folders linking to one file" : "one folder");
        const fs::path real = linked ? data_.path() / "real" / "shared.cfg" : host().keptValuesPath();
        const fs::path folders[] = {linked ? data_.path() / "alpha" : data_.path(),
                                    linked ? data_.path() / "bravo" : data_.path()};
        fs::create_directories(real.parent_path());
        write(real, foreign);
        for (const auto& folder : folders) {
            fs::create_directories(folder);
            if (linked)
                fs::create_symlink(real, folder / "config.cfg");
        }

        auto saver = [&](const std::string& prefix, const fs::path& folder) {
            host().setDataDir(folder);
            auto session = host().openSession(prefix);
            std::vector<CVarWrapper> mine;
            for (int i = 0; i < 10; ++i)
                mine.push_back(host().registerCvar(session->id, prefix + std::to_string(i), "", "", true, false, 0,
                                                   false, 0, true));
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
            saver("alpha_", folders[0]);
        pid_t bravo = fork();
        if (bravo == 0)
            saver("bravo_", folders[1]);
        for (pid_t child : {alpha, bravo}) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }

        auto kept = corvex::sdk::parseKeptValues(bytesOf(real));
        EXPECT_EQ(kept.size(), size_t(kForeign + 20));
        for (int i = 0; i < kForeign; ++i)
            EXPECT_EQ(kept["foreign_" + std::to_string(i)], std::to_string(i)) << "a line of no session was lost";
        for (const char* prefix : {"alpha_", "bravo_"})
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(kept[prefix + std::to_string(i)], std::to_string(kSaves)) << prefix << i;
        for (auto& entry : fs::recursive_directory_iterator(data_.path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        EXPECT_TRUE(fs::is_regular_file(real.string() + ".lock")) << "the lock is beside the file itself";
        if (linked) {
            EXPECT_FALSE(fs::exists(folders[0] / "config.cfg.lock"));
        }
        fs::remove_all(data_.path());
        fs::create_directories(data_.path());
    }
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
                             "with-control \"a\x01\"\n"
                             "game_range \"5\"\r\n";
    const std::string tail = "\r  # a note without a line end";
    write(path, head + "ChangeMode \"0\"" + tail);
    host().setGarage({"Alpha", "Bravo"});
    load();
    EXPECT_EQ(cvar("game_range"), "5");
    const std::vector<std::string> warned = {"warning: " + path +
                                                 ":3: skipped malformed line (more than a name and a value)",
                                             "warning: " + path + ":5: skipped malformed line (control byte 0x01)"};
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
// and owner; a new file gets 0666 less the umask, its lock read and write for
// the file's writers only.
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
        {"a file its group may write", nullptr, 0664, 022, 0664},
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
            // Another user's, shared with root's group, which root trusts.
            if (root) {
                ASSERT_EQ(chown(real.c_str(), 4321, 0), 0);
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
        // Its lock opens only for those who may write it, from the first save on.
        struct stat lock {};
        ASSERT_EQ(stat((real.string() + ".lock").c_str(), &lock), 0);
        const mode_t writers = st.st_mode & 0222;
        EXPECT_EQ(lock.st_mode & 07777, writers | (writers << 1));
        if (root && row.mode >= 0) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 0u);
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
// under the lock, and a name it cannot take makes it take another. The user's
// own files beside config.cfg are never taken for them.
TEST_F(KeptFile, LeftoversOfKilledSavesGoAndNeverBlockASave)
{
    const std::string path = host().keptValuesPath().string();
    write(path, "ChangeMode \"1\"\n");
    auto temporary = [&](int pid, int n) {
        return path + ".corvex-save-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
    };
    // Names that cannot be removed: folders with something in them.
    for (int n = 0; n < 64; ++n) {
        fs::create_directory(temporary(getpid(), n));
        write(temporary(getpid(), n) + "/inside", "x");
    }
    for (int n = 64; n < 128; ++n)
        write(temporary(getpid(), n), std::string(64 * 1024, 'x'));
    write(temporary(999999, 0), "x");
    // The user's own, some near the pattern but not it.
    const std::vector<std::string> users = {".notes.tmp",
                                            ".2024-01.tmp",
                                            ".1-2.tmp",
                                            ".corvex-save-1-2-3.tmp",
                                            ".corvex-save--1.tmp",
                                            ".corvex-save-1-.tmp",
                                            ".corvex-save-12.tmp",
                                            "-corvex-save-1-2.tmp"};
    for (const auto& name : users)
        write(path + name, "the user's own");

    host().setGarage({"Alpha"});
    load();
    console("game_range 9");
    unload();
    EXPECT_THAT(bytesOf(path), HasSubstr("game_range \"9\""));
    EXPECT_EQ(leftovers().size(), 64u + users.size()) << "64 folders and the user's files";
    for (const auto& name : users)
        EXPECT_EQ(bytesOf(path + name), "the user's own") << name;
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

// A variable counts as changed only when its value differs from what the session
// last read from the file or wrote to it. The plugin's own writes at unload, a
// value set back to what was read, and a value written once and not changed
// since, leave the line to whoever wrote it meanwhile: a text editor, another
// session.
TEST_F(KeptFile, OnlyValuesThatDifferFromWhatTheSessionReadOrWroteAreWritten)
{
    const std::string path = host().keptValuesPath().string();
    write(path,
          "rv_enabled \"1\"\ngame_count \"0\"\ngame_range \"5\"\nChangeMode \"0\"\nLockPreset \"0\"\n"
          "PresetStore \"101\"\n");
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();
    EXPECT_EQ(cvar("PresetStore"), "101");
    console("game_range 9");
    console("game_range 5");
    const std::string edited = "rv_enabled \"0\"\ngame_count \"2\"\ngame_range \"6\"\nChangeMode \"1\"\n"
                               "LockPreset \"1\"\nPresetStore \"110\"\n";
    write(path, edited);
    unload();
    EXPECT_EQ(bytesOf(path), edited);

    auto session = host().openSession("Twice");
    auto value = host().registerCvar(session->id, "twice_value", "", "", true, false, 0, false, 0, true);
    value.setValue("1");
    std::string error;
    ASSERT_TRUE(host().storeKeptValues(*session, error)) << error;
    EXPECT_EQ(host().readKeptValues(false)["twice_value"], "1");
    write(path, "twice_value \"2\"\n");
    value.setValue("1");
    ASSERT_TRUE(host().storeKeptValues(*session, error)) << error;
    EXPECT_EQ(bytesOf(path), "twice_value \"2\"\n") << "a value written once was written again";
    value.setValue("3");
    ASSERT_TRUE(host().storeKeptValues(*session, error)) << error;
    EXPECT_EQ(bytesOf(path), "twice_value \"3\"\n");
    host().closeSession(*session);
}

// Bytes with a NUL are no text: a Windows editor's "Unicode" (UTF-16, with a mark
// or without one, whatever its first character) is named so. Such a file is
// refused at load, or at a save when it turned so meanwhile, and left as it was.
TEST_F(KeptFile, NoTextIsRefusedAndLeftAsItWas)
{
    using namespace std::string_literals;
    const std::string utf16 = "it is in UTF-16; save it as UTF-8";
    struct Row {
        const char* name;
        std::string bytes;
        std::string why;
        bool meanwhile; // written after the load
    };
    const Row table[] = {
        {"little-endian with its mark", "\xFF\xFEg\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n\0"s, utf16, false},
        {"big-endian with its mark", "\xFE\xFF\0g\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n"s, utf16, false},
        {"without a mark", "g\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n\0"s, utf16, false},
        {"without a mark, a line break first", "\n\0g\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n\0"s, utf16,
         false},
        {"without a mark, a space first", " \0g\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n\0"s, utf16, false},
        {"big-endian without a mark, a letter outside ASCII first",
         "\0\xE9\0 \0g\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\x35\0\n"s, utf16, false},
        {"a NUL in a value", "game_range \"5\"\nother \"a\0b\"\n"s, "a NUL byte at offset 23: it is not text", false},
        {"saved so while the session ran", "\xFF\xFEg\0a\0m\0e\0_\0r\0a\0n\0g\0e\0 \0\"\0\x35\0\"\0\n\0"s, utf16, true},
    };
    const std::string path = host().keptValuesPath().string();
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        write(path, row.meanwhile ? "game_range \"5\"\n" : row.bytes);
        host().setGarage({"Alpha"});
        load();
        if (row.meanwhile) {
            EXPECT_EQ(cvar("game_range"), "5");
            write(path, row.bytes);
        } else {
            EXPECT_EQ(logCount("error: cannot read " + path + ": " + row.why +
                               "; Rotavo starts on its defaults and will not save over the file"),
                      1)
                << testing::PrintToString(log());
            EXPECT_THAT(log(), testing::Not(testing::Contains(HasSubstr("malformed"))));
            EXPECT_EQ(cvar("game_range"), "3");
        }
        console("game_range 7");
        std::string error;
        EXPECT_FALSE(tryUnload(error));
        EXPECT_THAT(error, HasSubstr("the settings of Rotavo were not saved: cannot read " + path + ": " + row.why));
        EXPECT_EQ(bytesOf(path), row.bytes);
        EXPECT_THAT(leftovers(), testing::IsEmpty());
        host().reset();
        host().setDataDir(data_.path());
    }
}

// A bounded value as the host reads it: "1.0" read at load is the 1 the page writes
// back every frame, so another session's change made meanwhile stays. A value
// clamped at load counts as read too; a real change is written.
TEST_F(KeptFile, AValueAsTheHostTidiedItAtLoadCountsAsRead)
{
    struct Row {
        const char* kept;      // ChangeMode in config.cfg at load
        const char* set;       // then set in the session, as the page does
        const char* meanwhile; // then written by another session
        const char* after;     // ChangeMode in config.cfg after the save
    };
    const Row table[] = {
        {"1.0", "1", "0", "0"},
        {"0.00", "0", "1", "1"},
        {"7", "1", "0", "0"},
        {"1.0", "0", "1", "0"},
    };
    const std::string path = host().keptValuesPath().string();
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.kept) + " then " + row.set);
        write(path, std::string("ChangeMode \"") + row.kept + "\"\n");
        host().setGarage({"Alpha"});
        load();
        console(std::string("ChangeMode ") + row.set);
        write(path, std::string("ChangeMode \"") + row.meanwhile + "\"\n");
        unload();
        EXPECT_EQ(corvex::sdk::parseKeptValues(bytesOf(path))["ChangeMode"], row.after) << bytesOf(path);
        host().reset();
        host().setDataDir(data_.path());
    }
}

// The listing of the folder for leftovers fails: nothing of it stays open.
TEST_F(KeptFile, FailedFolderListingLeavesNoDescriptorOpen)
{
    auto openDescriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    auto before = openDescriptors();
    host().setGarage({"Alpha"});
    load();
    console("game_range 7");
    folderListingFails = true;
    std::string error;
    bool saved = tryUnload(error);
    folderListingFails = false;
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(host().readKeptValues(false)["game_range"], "7");
}

// A folder shared by a group (2775) with config.cfg 0664: each member may write
// the file, so each can take the lock, whoever created it and whatever the umask.
TEST_F(KeptFile, GroupMembersShareTheLock)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "playing two users needs root";
    constexpr uid_t kAlpha = 46101, kBravo = 46102;
    constexpr gid_t kGroup = 46100;
    ASSERT_EQ(chown(data_.path().c_str(), kAlpha, kGroup), 0);
    ASSERT_EQ(chmod(data_.path().c_str(), 02775), 0);
    const std::string path = host().keptValuesPath().string();
    write(path, "kept_by_hand \"1\"\n");
    ASSERT_EQ(chown(path.c_str(), kAlpha, kGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);

    // Saves one value as the user, in a process of its own; true when it saved.
    auto saveAs = [&](uid_t user, mode_t mask, const std::string& name) {
        pid_t child = fork();
        if (child == 0) {
            gid_t groups[] = {kGroup};
            if (setgroups(1, groups) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                _exit(3);
            umask(mask);
            auto session = host().openSession(name);
            host().registerCvar(session->id, name, "", "", true, false, 0, false, 0, true).setValue("1");
            std::string error;
            bool saved = host().storeKeptValues(*session, error);
            if (!saved)
                std::fprintf(stderr, "%s\n", error.c_str());
            _exit(saved ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_TRUE(saveAs(kAlpha, 077, "alpha_value"));
    EXPECT_TRUE(saveAs(kBravo, 022, "bravo_value")) << "the second member could not take the lock";
    EXPECT_TRUE(saveAs(kAlpha, 022, "alpha_again"));
    // Root is no member: it only looks, and would refuse the folder of another user.
    auto kept = corvex::sdk::parseKeptValues(bytesOf(path));
    EXPECT_EQ(kept.size(), 4u);
    // A user who may read config.cfg but not write it cannot open the lock, so
    // cannot hold it (flock takes any descriptor) and block the members' saves.
    auto openLockAs = [&](uid_t user, gid_t group) {
        pid_t child = fork();
        if (child == 0) {
            gid_t groups[] = {group};
            if (setgroups(1, groups) != 0 || setresgid(group, group, group) != 0 || setresuid(user, user, user) != 0)
                _exit(3);
            _exit(open((path + ".lock").c_str(), O_RDONLY) >= 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(openLockAs(kBravo, kGroup), 0) << "a member could not open the lock";
    EXPECT_EQ(openLockAs(46103, 46103), 1) << "a reader of config.cfg could open its lock";
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, kGroup);
}

// The new file is in place once the rename returns; only the folder's flush,
// which makes the rename itself durable, failed. The save is reported as done,
// with the doubt about the disk, not as a failure.
TEST_F(KeptFile, FailedFolderFlushAfterTheRenameIsSavedWithAWarning)
{
    host().setGarage({"Alpha"});
    load();
    console("game_range 7");
    folderFlushFails = true;
    std::string error;
    bool saved = tryUnload(error);
    folderFlushFails = false;
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(host().readKeptValues(false)["game_range"], "7");
    const std::string path = host().keptValuesPath().string();
    EXPECT_EQ(logCount("warning: the settings of Rotavo were saved in " + path +
                       ", but the system could not confirm that they reached the disk: cannot flush the folder " +
                       data_.path().string() + ": Input/output error"),
              1)
        << testing::PrintToString(log());
}

} // namespace
