// corvex-sim as a user runs it, in a process of its own: Ctrl-C (SIGINT), a
// kill (SIGTERM), a closed terminal (SIGHUP) or a closed output pipe at the
// console or at the window unloads the plugin and saves, a second signal waits
// for the save, a third Ctrl-C ends at once (never inside the file's replace),
// a failed save (whatever ended the session) or an error in piped input makes
// the exit status non-zero, a save waits for the lock 10 s at most (or as
// long as --lock-wait says), a way to config.cfg another user could change is
// refused, two processes on one data folder keep each other's changes, and a
// session's output tells its sections, whether each match counted, what garage
// changes and a restart did, and how its checks went.

#include <chrono>
#include <functional>
#include <map>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "sdk/kept_values_text.h"
#include "support/plugin_fixture.h"

namespace {

using namespace std::chrono_literals;
using rotavo_test::TempDir;
namespace fs = std::filesystem;

// A child process with its standard input on a pipe and its output (both
// streams) collected from another.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv)
    {
        int in[2], out[2];
        // Not left open in other children: a second process would hold this one's input open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Process()
    {
        if (in_ >= 0)
            close(in_);
        if (out_ >= 0)
            close(out_);
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    void type(const std::string& line) { (void)!write(in_, (line + "\n").data(), line.size() + 1); }
    void endInput()
    {
        close(in_);
        in_ = -1;
    }
    void signal(int sig) { kill(pid_, sig); }
    // As a reader of its output that goes away, like `head -1` once it has its line.
    void closeOutput()
    {
        close(out_);
        out_ = -1;
    }

    // Reads output until it holds `text` (`times` times); false when the time runs out first.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = 10s, size_t times = 1)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (count(text) < times) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms || !readSome(left))
                return false;
        }
        return true;
    }

    // The exit code, or nothing when it has not ended within `timeout` (or a
    // signal ended it: -signal then).
    std::optional<int> exitCode(std::chrono::milliseconds timeout = 10s)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            readSome(20ms);
        }
        while (readSome(0ms)) {}
        return status_;
    }

    const std::string& output() const { return output_; }
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1))
            ++n;
        return n;
    }

private:
    bool readSome(std::chrono::milliseconds timeout)
    {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, int(timeout.count())) <= 0)
            return false;
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0)
            return false;
        output_.append(buf, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::optional<int> status_;
    std::string output_;
};

corvex::sdk::KeptValues keptIn(const fs::path& data)
{
    std::ifstream in(data / "config.cfg", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return corvex::sdk::parseKeptValues(s.str());
}

const std::string kSim = CORVEX_SIM_PATH;
// The GL driver keeps allocations of its own until the process ends.
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

// Loads the plugin at the console, types a value and waits until it is set.
void typeAValue(Process& sim)
{
    sim.type("garage Alpha Bravo");
    sim.type("load");
    sim.type("console game_range 7");
    sim.type("console game_range");
    ASSERT_TRUE(sim.waitFor("game_range = \"7\"")) << sim.output();
}

// A file size limit of 0 bytes on the running corvex-sim, as on a full disk. Set
// once it is past its start-up, not before it runs (ulimit -f 0): a runtime the
// program is built with may write a file as the process starts, as
// ThreadSanitizer's does (/tmp/tsan.rodata.PID), and die by SIGXFSZ there.
void limitFileSize(Process& sim)
{
    rlimit none{0, 0};
    ASSERT_EQ(prlimit(sim.pid(), RLIMIT_FSIZE, &none, nullptr), 0) << std::strerror(errno);
}

// The X authority file of a window test's virtual display, in its own folder:
// xvfb-run then keeps no folder of its own, whose removal as the program ends
// now and then fails, and with it the test (exit status 5).
[[maybe_unused]] std::string authFile(const TempDir& data) { return (data.path() / "Xauthority").string(); }

#if defined(XVFB_RUN)
// ARGS under a virtual X server of their own, through own_group.sh: xvfb-run,
// its Xvfb and all they start are one process group, ended with the test's
// child whether it ends, is killed, or the test itself is.
std::vector<std::string> underX(const TempDir& data, std::vector<std::string> args)
{
    args.insert(args.begin(), {OWN_GROUP_PATH, XVFB_RUN, "-a", "-f", authFile(data)});
    return args;
}
#endif

// The window's session: the steps typeAValue types, as a session file in `folder`.
[[maybe_unused]] fs::path writeValueSession(const fs::path& folder)
{
    auto script = folder / "setup.session";
    std::ofstream(script) << "garage Alpha Bravo\nload\nconsole game_range 7\n";
    return script;
}

TEST(CorvexSim, StopSignalAtTheConsoleSavesLikeTheEndOfInput)
{
    // SIGHUP: the terminal, the tmux pane or the ssh session was closed.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir data;
        Process sim({kSim, "--data", data.path().string()});
        typeAValue(sim);
        sim.signal(sig);
        EXPECT_EQ(sim.exitCode(), 128 + sig) << sim.output();
        EXPECT_EQ(keptIn(data.path())["game_range"], "7");
    }
}

// Closing a terminal sends SIGHUP twice, from the shell and from the kernel, one
// right after the other: the second waits for the save the first started.
TEST(CorvexSim, ClosingTheTerminalSavesEveryTime)
{
    constexpr int kCloses = 20;
    int saved = 0;
    for (int i = 0; i < kCloses; ++i) {
        TempDir data;
        Process sim({kSim, "--data", data.path().string()});
        typeAValue(sim);
        sim.signal(SIGHUP);
        sim.signal(SIGHUP);
        EXPECT_EQ(sim.exitCode(), 128 + SIGHUP) << sim.output();
        saved += keptIn(data.path())["game_range"] == "7";
    }
    EXPECT_EQ(saved, kCloses);
}

TEST(CorvexSim, SecondCtrlCWaitsForTheSaveAndAThirdEndsAtOnce)
{
    TempDir data;
    // Another writer holds the lock, so the save the first Ctrl-C starts waits.
    int lock = open((data.path() / "config.cfg.lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    sim.signal(SIGINT);
    EXPECT_EQ(sim.exitCode(300ms), std::nullopt) << "the first Ctrl-C did not wait for the save";
    // After a second of waiting the save says why, once.
    const std::string waiting = "waiting for another process to finish saving " + (data.path() / "config.cfg").string();
    EXPECT_TRUE(sim.waitFor(waiting, 5s)) << sim.output();
    sim.waitFor("(nothing more)", 1500ms);
    EXPECT_EQ(sim.count(waiting), 1u) << sim.output();
    sim.signal(SIGINT);
    EXPECT_TRUE(sim.waitFor("Ctrl-C once more ends it at once, without saving", 2s)) << sim.output();
    EXPECT_EQ(sim.exitCode(300ms), std::nullopt) << "the second Ctrl-C did not wait for the save";
    sim.signal(SIGINT);
    EXPECT_EQ(sim.exitCode(2s), 130) << sim.output();
    EXPECT_FALSE(fs::exists(data.path() / "config.cfg"));
    close(lock);
}

// The second and third Ctrl-C come while the save writes its new file, a long one:
// the process ends only once the rename has put it in place, with nothing left over.
TEST(CorvexSim, ThirdCtrlCNeverEndsASaveBetweenItsWriteAndItsRename)
{
    TempDir data;
    {
        std::ofstream out(data.path() / "config.cfg");
        for (int i = 0; i < 200000; ++i)
            out << "foreign_" << i << " \"" << std::string(40, 'x') << "\"\n";
    }
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, data.path().c_str(), IN_CREATE), 0);
    sim.signal(SIGINT);
    // The new file appears as the save starts to write it.
    bool writing = false;
    alignas(inotify_event) char events[4096];
    for (pollfd p{watch, POLLIN, 0}; !writing && poll(&p, 1, 10000) == 1;) {
        ssize_t n = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            auto* event = reinterpret_cast<inotify_event*>(events + at);
            writing = writing || (event->len > 0 && std::string(event->name).ends_with(".tmp"));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    ASSERT_TRUE(writing) << sim.output();
    sim.signal(SIGINT);
    sim.waitFor("Ctrl-C once more", 2s);
    sim.signal(SIGINT);
    EXPECT_EQ(sim.exitCode(), 130) << sim.output();
    EXPECT_EQ(keptIn(data.path())["game_range"], "7");
    for (auto& entry : fs::directory_iterator(data.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A reader of the output that has gone, as `corvex-sim | head -1` leaves it: the
// session saves, then ends as a process does at a closed pipe.
TEST(CorvexSim, ClosedOutputSavesThenEndsAsAtAClosedPipe)
{
    TempDir data;
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    sim.closeOutput();
    sim.type("print cvars");
    EXPECT_EQ(sim.exitCode(), -SIGPIPE);
    EXPECT_EQ(keptIn(data.path())["game_range"], "7");
}

TEST(CorvexSim, EmptyDataFolderIsRefused)
{
    Process sim({kSim, "--data", ""});
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 2) << sim.output();
    EXPECT_THAT(sim.output(), testing::HasSubstr("corvex-sim: --data needs a folder"));
}

// Two sessions on one data folder: each writes back only what it changed. The
// one that only draws the page (which sets ChangeMode every frame) and lets the
// plugin store its selection at unload leaves the other's changes alone.
TEST(CorvexSim, TwoSessionsOnOneFolderKeepEachOthersChanges)
{
    TempDir data;
    Process alpha({kSim, "--data", data.path().string()});
    Process bravo({kSim, "--data", data.path().string()});
    for (auto* sim : {&alpha, &bravo}) {
        sim->type("garage Alpha Bravo Charlie");
        sim->type("load");
    }
    alpha.type("console PresetStore 101");
    alpha.type("console ChangeMode 1");
    alpha.type("console PresetStore");
    ASSERT_TRUE(alpha.waitFor("PresetStore = \"101\"")) << alpha.output();
    bravo.type("frame");
    bravo.type("console game_range 7");
    bravo.type("console game_range");
    ASSERT_TRUE(bravo.waitFor("game_range = \"7\"")) << bravo.output();
    for (auto* sim : {&alpha, &bravo}) {
        sim->endInput();
        EXPECT_EQ(sim->exitCode(), 0) << sim->output();
    }
    auto kept = keptIn(data.path());
    EXPECT_EQ(kept["PresetStore"], "101");
    EXPECT_EQ(kept["ChangeMode"], "1");
    EXPECT_EQ(kept["game_range"], "7");
}

TEST(CorvexSim, FailedSaveExitsNonZeroWithTheReason)
{
    TempDir data;
    auto file = data.path() / "data-is-a-file";
    std::ofstream(file) << "x";
    Process sim({kSim, "--data", file.string()});
    typeAValue(sim);
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 2) << sim.output();
    EXPECT_THAT(sim.output(), testing::HasSubstr("corvex-sim: error: the settings of Rotavo were not saved: "));
    EXPECT_THAT(sim.output(), testing::HasSubstr("Not a directory"));
}

// A file size limit makes the write of the temporary file fail: the save says
// so, leaves nothing behind, and the exit status tells it.
TEST(CorvexSim, FileSizeLimitFailsTheSaveWithItsReason)
{
    TempDir data;
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    limitFileSize(sim);
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 2) << sim.output();
    EXPECT_THAT(sim.output(), testing::HasSubstr("the settings of Rotavo were not saved: cannot write "));
    EXPECT_THAT(sim.output(), testing::HasSubstr("File too large"));
    for (auto& entry : fs::directory_iterator(data.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    EXPECT_FALSE(fs::exists(data.path() / "config.cfg"));
}

// A save that fails (here on a file size limit, as on a full disk) makes the exit
// status 2 however the session ended, with a line that says so; a good save keeps
// the status of its ending (StopSignalAtTheConsoleSavesLikeTheEndOfInput).
TEST(CorvexSim, FailedSaveExitsTwoHoweverTheSessionEnded)
{
    struct Row {
        const char* name;
        std::function<void(Process&)> end;
        const char* says; // the last line, when the output can still be read
    };
    const Row table[] = {
        {"end of input", [](Process& sim) { sim.endInput(); }, nullptr},
        {"SIGTERM", [](Process& sim) { sim.signal(SIGTERM); },
         "corvex-sim: ended by signal 15 with settings not saved: exit status 2"},
        {"SIGHUP", [](Process& sim) { sim.signal(SIGHUP); },
         "corvex-sim: ended by signal 1 with settings not saved: exit status 2"},
        {"closed output pipe",
         [](Process& sim) {
             sim.closeOutput();
             sim.type("print cvars");
         },
         nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        TempDir data;
        Process sim({kSim, "--data", data.path().string()});
        typeAValue(sim);
        limitFileSize(sim);
        row.end(sim);
        EXPECT_EQ(sim.exitCode(), 2) << sim.output();
        if (row.says) {
            EXPECT_THAT(sim.output(), testing::HasSubstr(row.says));
        }
        EXPECT_FALSE(fs::exists(data.path() / "config.cfg"));
    }
}

// Holds the lock beside DATA/config.cfg, as another writer saving, until it goes.
class HeldLock {
public:
    // Never inherited: a child holding it would hold the lock.
    explicit HeldLock(const fs::path& data)
        : fd_(open((data / "config.cfg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot hold the lock: " + std::string(std::strerror(errno)));
    }
    ~HeldLock() { release(); }
    void release()
    {
        if (fd_ >= 0)
            close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

// Another process holds the lock and never lets go: with --lock-wait the save
// says how long it waits, waits that long, not the default, then gives up with
// the reason, exit status 2, and leaves the file as it was.
TEST(CorvexSim, SaveWaitsForTheLockAsLongAsToldThenGivesUp)
{
    TempDir data;
    const auto path = data.path() / "config.cfg";
    std::ofstream(path) << "kept_by_hand \"1\"\n";
    HeldLock lock(data.path());
    Process sim({kSim, "--data", data.path().string(), "--lock-wait", "1.5"});
    typeAValue(sim);
    auto start = std::chrono::steady_clock::now();
    sim.endInput();
    EXPECT_TRUE(sim.waitFor("waiting for another process to finish saving " + path.string() + " (at most 1.5 s)", 5s))
        << sim.output();
    EXPECT_EQ(sim.exitCode(20s), 2) << sim.output();
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 1500ms);
    EXPECT_LT(waited, 8s) << "it waited about as long as the default";
    EXPECT_THAT(sim.output(),
                testing::HasSubstr("the settings of Rotavo were not saved: cannot lock " + path.string() +
                                   ".lock: another process has held it for 1.5 s"));
    EXPECT_EQ(sim.count("waiting for another process"), 1u) << sim.output();
    EXPECT_EQ(keptIn(data.path()), corvex::sdk::KeptValues({{"kept_by_hand", "1"}}));
}

// Without --lock-wait a save waits ten seconds, as it says once a second has
// passed; the lock let go within them, the save goes on and keeps the value.
TEST(CorvexSim, SaveWaitsTenSecondsByDefaultAndGoesOnOnceTheLockIsFree)
{
    TempDir data;
    const auto path = data.path() / "config.cfg";
    HeldLock lock(data.path());
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    sim.endInput();
    EXPECT_TRUE(sim.waitFor("waiting for another process to finish saving " + path.string() + " (at most 10 s)", 5s))
        << sim.output();
    EXPECT_EQ(sim.exitCode(1s), std::nullopt) << "it gave up well before ten seconds: " << sim.output();
    lock.release();
    EXPECT_EQ(sim.exitCode(10s), 0) << sim.output();
    EXPECT_EQ(keptIn(data.path())["game_range"], "7");
}

// A wait that is no number of seconds, or out of range, is refused before anything runs.
TEST(CorvexSim, LockWaitThatIsNoNumberOfSecondsIsRefused)
{
    for (const char* wait : {"", "-1", "ten", "1.5s", "nan", "inf", "86401"}) {
        SCOPED_TRACE(wait);
        TempDir data;
        Process sim({kSim, "--data", data.path().string(), "--lock-wait", wait});
        EXPECT_EQ(sim.exitCode(10s), 2) << sim.output();
        EXPECT_THAT(sim.output(),
                    testing::HasSubstr("--lock-wait needs a number of seconds from 0 to 86400, not '" +
                                       std::string(wait) + "'"));
        EXPECT_FALSE(fs::exists(data.path() / "config.cfg"));
    }
}

// Every entry under a folder, as its kind, mode, owner and bytes: what a session
// that writes nothing leaves as it was.
std::map<fs::path, std::string> entriesUnder(const fs::path& folder)
{
    std::map<fs::path, std::string> entries;
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        if (S_ISREG(st.st_mode))
            bytes << in.rdbuf();
        entries[entry.path()] = fmt::format("{:o} {}:{} {}", st.st_mode, st.st_uid, st.st_gid, bytes.str());
    }
    return entries;
}

// The data folder or config.cfg is refused when another user could change a
// folder, a link or the file on the way: exit status 2, the path and why, and
// nothing written anywhere. A sticky folder (like /tmp) on the way will do, as
// its entries of the user's own are safe there, but not as the data folder itself,
// where others could plant the lock or the temporary files.
TEST(CorvexSim, AWayAnotherUserCouldChangeIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "playing another user's files needs root";
    constexpr uid_t kOther = 46201;
    struct Row {
        const char* name;
        const char* data;  // the data folder, in the test's folder
        const char* entry; // the entry refused, in the test's folder; none when the session may save
        const char* why;
        std::function<void(const fs::path& base)> arrange;
    };
    auto folder = [](const fs::path& path, mode_t mode, uid_t owner = 0, gid_t group = 0) {
        fs::create_directories(path);
        chmod(path.c_str(), mode);
        (void)!chown(path.c_str(), owner, group);
    };
    const Row table[] = {
        {"a link another user planted in a sticky folder", "tmp", "tmp/config.cfg", "it belongs to user 46201",
         [&](const fs::path& base) {
             folder(base / "tmp", 01777);
             fs::create_symlink(base / "private/victim.cfg", base / "tmp/config.cfg");
             (void)!lchown((base / "tmp/config.cfg").c_str(), kOther, kOther);
         }},
        {"a dangling link another user planted", "tmp", "tmp/config.cfg", "it belongs to user 46201",
         [&](const fs::path& base) {
             folder(base / "tmp", 01777);
             fs::create_symlink(base / "private/new.cfg", base / "tmp/config.cfg");
             (void)!lchown((base / "tmp/config.cfg").c_str(), kOther, kOther);
         }},
        {"a sticky data folder", "tmp", "tmp", "every user may write to it",
         [&](const fs::path& base) {
             folder(base / "tmp", 01777);
             std::ofstream(base / "tmp/config.cfg") << "game_range \"5\"\n";
         }},
        {"a folder on the way every user may write to", "open/data", "open", "every user may write to it",
         [&](const fs::path& base) {
             folder(base / "open", 0777);
             folder(base / "open/data", 0755);
         }},
        {"a data folder of another user", "theirs", "theirs", "it belongs to user 46201",
         [&](const fs::path& base) { folder(base / "theirs", 0755, kOther, kOther); }},
        {"a link to a folder of another user", "link", "theirs", "it belongs to user 46201",
         [&](const fs::path& base) {
             folder(base / "theirs", 0755, kOther, kOther);
             fs::create_symlink(base / "theirs", base / "link");
         }},
        {"a config.cfg every user may write to", "data", "data/config.cfg", "every user may write to it",
         [&](const fs::path& base) {
             folder(base / "data", 0755);
             std::ofstream(base / "data/config.cfg") << "game_range \"5\"\n";
             chmod((base / "data/config.cfg").c_str(), 0666);
         }},
        {"a config.cfg a group not the user's may write", "data", "data/config.cfg", "group 46201 may write to it",
         [&](const fs::path& base) {
             folder(base / "data", 0755);
             std::ofstream(base / "data/config.cfg") << "game_range \"5\"\n";
             chmod((base / "data/config.cfg").c_str(), 0664);
             (void)!chown((base / "data/config.cfg").c_str(), 0, kOther);
         }},
        {"a data folder of the user's own in a sticky folder", "tmp/mine", nullptr, nullptr,
         [&](const fs::path& base) {
             folder(base / "tmp", 01777);
             folder(base / "tmp/mine", 0755);
         }},
        {"a link of the user's own to a file of the user's", "tmp/mine", nullptr, nullptr,
         [&](const fs::path& base) {
             folder(base / "tmp", 01777);
             folder(base / "tmp/mine", 0755);
             std::ofstream(base / "private/mine.cfg") << "game_range \"5\"\n";
             fs::create_symlink(base / "private/mine.cfg", base / "tmp/mine/config.cfg");
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        TempDir base;
        folder(base.path() / "private", 0700);
        std::ofstream(base.path() / "private/victim.cfg") << "secret \"never written\"\n";
        row.arrange(base.path());
        const auto before = entriesUnder(base.path());
        const auto data = base.path() / row.data;
        Process sim({kSim, "--data", data.string()});
        typeAValue(sim);
        sim.endInput();
        if (!row.entry) {
            EXPECT_EQ(sim.exitCode(), 0) << sim.output();
            EXPECT_EQ(keptIn(data)["game_range"], "7");
            continue;
        }
        EXPECT_EQ(sim.exitCode(), 2) << sim.output();
        EXPECT_THAT(sim.output(),
                    testing::HasSubstr(
                        fmt::format("error: cannot use {}: another user may change {}: {}; Rotavo starts on its "
                                    "defaults and will not save over the file",
                                    (data / "config.cfg").string(), (base.path() / row.entry).string(), row.why)));
        EXPECT_THAT(sim.output(), testing::HasSubstr("the settings of Rotavo were not saved: cannot use "));
        EXPECT_EQ(entriesUnder(base.path()), before) << "something was written";
    }
}

// A FIFO in the file's place: the load refuses it at once instead of waiting
// for a writer, and SIGTERM ends the session, which could not save.
TEST(CorvexSim, FifoInPlaceOfTheFileIsRefusedWithoutBlocking)
{
    TempDir data;
    auto fifo = data.path() / "config.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    Process sim({kSim, "--data", data.path().string()});
    typeAValue(sim);
    EXPECT_THAT(sim.output(), testing::HasSubstr("error: cannot read " + fifo.string() + ": not a regular file;"));
    sim.signal(SIGTERM);
    // The settings could not be saved: that, not the signal, is the exit status.
    EXPECT_EQ(sim.exitCode(), 2) << sim.output();
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// Lines piped in are read as a script file is: an error stops them and makes
// the exit status non-zero; the session still ends in order, saving.
TEST(CorvexSim, ErrorLineOnPipedInputExitsNonZero)
{
    TempDir data;
    Process sim({kSim, "--data", data.path().string()});
    sim.type("garage Alpha");
    sim.type("load");
    sim.type("no-such-verb");
    sim.type("console game_range 7");
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 2) << sim.output();
    EXPECT_THAT(sim.output(), testing::HasSubstr("stdin:3: error: unknown verb 'no-such-verb'"));
    EXPECT_EQ(keptIn(data.path())["game_range"], "3");
}

// Piped lines, as a script file's: the output says for each match whether
// it counted, with game_count before and after, from the host's side.
TEST(CorvexSim, EachMatchSaysWhetherItCountedAndTheCount)
{
    TempDir data;
    Process sim({kSim, "--data", data.path().string()});
    for (auto* line : {"garage Alpha Bravo", "load", "console game_range 2", "match online", "match offline playlist 9",
                       "match online ticks 40", "match online ticks 20", "match online"})
        sim.type(line);
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 0) << sim.output();
    const std::string& out = sim.output();
    EXPECT_THAT(out, testing::HasSubstr("[host] match 1: counted; game_count 0 -> 1 of 2\n"));
    EXPECT_THAT(out, testing::HasSubstr("[host] match 2: not counted; game_count 1 of 2\n"));
    EXPECT_THAT(out, testing::HasSubstr("[host] match 3: not counted; game_count 1 of 2\n"));
    EXPECT_THAT(out, testing::HasSubstr("[host] match 4: counted; game_count 1 -> 2 of 2\n"));
    // The map load finds 2 of 2: the switch sets the count back, and this match is not counted.
    EXPECT_THAT(out,
                testing::HasSubstr("[host] match 5: not counted; game_count 2 -> 0 of 2, set to 0 at the map load\n"));
    // No checks, no line about them.
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("checks:")));
}

// A section's heading, what add, rename and restart did, and at the end how
// many checks passed and failed (a failed one makes the exit status 1). The
// renamed preset had no tick; its new name comes in ticked, as a new preset.
TEST(CorvexSim, SectionsGarageChangesRestartAndChecksAreTold)
{
    TempDir data;
    Process sim({kSim, "--data", data.path().string()});
    for (auto* line : {"section The garage changes", "garage Alpha Bravo", "load", "console PresetStore 01", "add Echo",
                       "rename 0 \"Blue Striker\"", "console game_range 5", "restart", "expect cvar PresetStore 111",
                       "expect cvar game_range 4", "expect equipped-name \"Blue Striker\""})
        sim.type(line);
    sim.endInput();
    EXPECT_EQ(sim.exitCode(), 1) << sim.output();
    const std::string& out = sim.output();
    EXPECT_THAT(out, testing::StartsWith("== The garage changes ==\n"));
    EXPECT_THAT(out, testing::HasSubstr("[host] add Echo: garage now Alpha Bravo Echo; PresetStore 01 -> 011\n"));
    EXPECT_THAT(out,
                testing::HasSubstr("[host] rename 0 \"Blue Striker\": Alpha renamed; garage now \"Blue Striker\" "
                                   "Bravo Echo; PresetStore 011 -> 111\n"));
    EXPECT_THAT(out,
                testing::HasSubstr("[host] restart: Rotavo unloaded and loaded again; kept rv_enabled 1, "
                                   "game_range 5, game_count 0, LockPreset 0, ChangeMode 0, PresetStore 111\n"));
    EXPECT_THAT(out, testing::EndsWith("checks: 2 passed, 1 failed\n"));
}

// Two plugins in two processes on one data folder, each with a variable of its
// own, save at the same moment round after round; after every round the file
// holds both changes. Without the lock between writers one save would write
// over the other's.
TEST(CorvexSim, TwoPluginsSavingAtOnceKeepEachOthersChange)
{
    TempDir data;
    {
        // Lines of no plugin: each save takes a while, as a long-used file's does.
        std::ofstream out(data.path() / "config.cfg");
        for (int i = 0; i < 2000; ++i)
            out << "foreign_" << i << " \"" << i << "\"\n";
    }
    struct Counter {
        const char* name;
        Process sim;
    };
    Counter counters[] = {
        {"other-plugin.count", Process({kSim, "--plugin", ALPHA_COUNTER_PATH, "--data", data.path().string()})},
        {"bravo:count", Process({kSim, "--plugin", BRAVO_COUNTER_PATH, "--data", data.path().string()})},
    };
    for (auto& c : counters)
        c.sim.type("load");
    constexpr int kRounds = 60;
    std::vector<int> lost;
    for (int round = 1; round <= kRounds; ++round) {
        for (auto& c : counters)
            c.sim.type(fmt::format("console {} {}\nrestart\nconsole {}", c.name, round, c.name));
        for (auto& c : counters)
            ASSERT_TRUE(c.sim.waitFor(std::string(c.name) + " = ", 10s, size_t(round))) << c.sim.output();
        auto kept = keptIn(data.path());
        for (auto& c : counters)
            if (kept[c.name] != std::to_string(round))
                lost.push_back(round);
    }
    EXPECT_THAT(lost, testing::IsEmpty()) << "rounds that lost a change, of " << kRounds;
    for (auto& c : counters) {
        c.sim.endInput();
        EXPECT_EQ(c.sim.exitCode(), 0) << c.sim.output();
    }
    EXPECT_EQ(keptIn(data.path()).size(), 2002u);
}

// The window runs until closed; a kill at the terminal that started it closes
// it the same way, saving first.
TEST(CorvexSim, StopSignalAtTheWindowSaves)
{
#if !defined(XVFB_RUN)
    GTEST_SKIP() << "no xvfb-run to give the window a display";
#else
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir data;
        auto script = writeValueSession(data.path());
        auto folder = data.path() / "kept";
        // The shell prints its process id, then becomes corvex-sim.
        Process sim(underX(data,
                           {"env", kNoLeakCheck, "sh", "-c", "echo pid=$$; exec \"$0\" \"$@\"", kSim, "--data",
                            folder.string(), "--window", script.string()}));
        ASSERT_TRUE(sim.waitFor("\n", 20s)) << sim.output();
        pid_t pid = std::stoi(sim.output().substr(sim.output().find("pid=") + 4));
        ASSERT_TRUE(sim.waitFor("the window is open", 20s)) << sim.output();
        kill(pid, sig);
        EXPECT_EQ(sim.exitCode(20s), 128 + sig) << sim.output();
        EXPECT_EQ(keptIn(folder)["game_range"], "7");
    }
#endif
}

// The close button, or the window manager's close: the session ends as at the
// end of its input, saving, with status 0.
TEST(CorvexSim, ClosingTheWindowSaves)
{
#if !defined(CLOSE_WINDOW_PATH)
    GTEST_SKIP() << "no xvfb-run or Xlib to close a window as a window manager does";
#else
    TempDir data;
    auto script = writeValueSession(data.path());
    auto folder = data.path() / "kept";
    Process sim(underX(data,
                       {"env", kNoLeakCheck, "sh", "-c",
                        "\"$0\" \"$@\" & sim=$!; " CLOSE_WINDOW_PATH " 'corvex-sim: Rotavo'; wait $sim", kSim, "--data",
                        folder.string(), "--window", script.string()}));
    EXPECT_EQ(sim.exitCode(30s), 0) << sim.output();
    EXPECT_EQ(keptIn(folder)["game_range"], "7");
#endif
}

// A line typed into the window's panel that cannot be read is an error there,
// and on the terminal, as at the console, like any other line in error.
TEST(CorvexSim, UnreadableLineTypedAtTheWindowIsAnError)
{
#if !defined(TYPE_INTO_WINDOW_PATH)
    GTEST_SKIP() << "no xvfb-run or Xlib to type into a window";
#else
    TempDir data;
    auto script = writeValueSession(data.path());
    auto folder = data.path() / "kept";
    const std::string title = "'corvex-sim: Rotavo'";
    Process sim(
        underX(data,
               {"env", kNoLeakCheck, "sh", "-c",
                "\"$0\" \"$@\" & sim=$!; " TYPE_INTO_WINDOW_PATH " " + title +
                    " 200 642 no-such-verb 'console \"game_range 9'; " CLOSE_WINDOW_PATH " " + title + "; wait $sim",
                kSim, "--data", folder.string(), "--window", script.string()}));
    EXPECT_EQ(sim.exitCode(30s), 0) << sim.output();
    EXPECT_THAT(sim.output(), testing::HasSubstr("window: error: unknown verb 'no-such-verb'"));
    EXPECT_THAT(sim.output(), testing::HasSubstr("window: error: an open quote"));
    EXPECT_EQ(keptIn(folder)["game_range"], "7");
#endif
}

} // namespace
