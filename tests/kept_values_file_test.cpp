// The kept values file as the host reads and writes it: a file it cannot read
// is never replaced, a failed save is an error with its reason, two processes
// saving over and over lose no line, and the warnings about junk are capped.

#include <csignal>
#include <fstream>
#include <sstream>

#include <linux/capability.h>
#include <sys/resource.h>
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
