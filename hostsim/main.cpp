// corvex-sim: loads a plugin module through its descriptor and plays sessions
// against a simulated game, from scripts or typed at its console.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

#include <fmt/format.h>

#include "console_input.h"
#include "script.h"
#include "sdk/host.h"
#include "stop_request.h"
#ifdef CORVEX_SIM_WINDOW
#  include "window.h"
#endif

namespace {

bool stdinIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// SECONDS as a wait: a number from 0 to a day, to the millisecond ("0.5", "10").
std::optional<std::chrono::milliseconds> parseWait(const std::string& text)
{
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) || seconds > 86400)
        return std::nullopt;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

int usage()
{
    std::cerr << "usage: corvex-sim [--plugin PATH] [--data DIR] [--lock-wait SECONDS] [--strict-host] "
                 "[--window | --screenshot FILE] [SCRIPT...]\n"
                 "  With no script, reads commands from standard input.\n"
                 "  --lock-wait SECONDS how long a save waits for another process's lock (10 by default)\n"
                 "  --strict-host       one host lock held while the page draws and taken by every SDK call\n"
                 "  --window            plays the scripts, then shows the settings page in a window\n"
                 "  --screenshot FILE   plays the scripts, draws the window once into a PNG file\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace corvex::sim;
    installStopHandlers(); // first: before any thread starts
    SimContext sim;
    sim.out = &std::cout;
    sim.pluginPath = executableDir() / moduleFileName("Rotavo");
    sim.dataDir = "corvex-data";
    std::vector<std::string> scripts;
    bool window = false;
    bool strictHost = false;
    std::string screenshot;
    std::optional<std::chrono::milliseconds> lockWait;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--plugin" || a == "--data") && i + 1 < argc) {
            (a == "--plugin" ? sim.pluginPath : sim.dataDir) = argv[++i];
        } else if (a == "--lock-wait" && i + 1 < argc) {
            if (!(lockWait = parseWait(argv[++i]))) {
                std::cerr << "corvex-sim: --lock-wait needs a number of seconds from 0 to 86400, not '" << argv[i]
                          << "'\n";
                return 2;
            }
        } else if (a == "--strict-host") {
            strictHost = true;
        } else if (a == "--window") {
            window = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "corvex-sim: unknown option " << a << "\n";
            return usage();
        } else {
            scripts.push_back(a);
        }
    }

    if (sim.dataDir.empty()) {
        std::cerr << "corvex-sim: --data needs a folder\n";
        return 2;
    }

    auto& host = corvex::sdk::Host::get();
    host.setStrict(strictHost);
    host.setDataDir(sim.dataDir);
    if (lockWait)
        host.setLockWait(*lockWait);
    // Flushed line by line: a save waiting for the lock says so while it waits.
    host.setConsoleSink([](const std::string& line) { std::cout << line << std::endl; });
    // The game's side of a switch, shown beside the console so a session reads as a story.
    host.setEquipSink([](int index, const std::string& name) {
        std::cout << fmt::format("  [game] equipped preset {}: {}\n", index, name);
    });

#ifndef CORVEX_SIM_WINDOW
    if (window || !screenshot.empty()) {
        std::cerr << "corvex-sim: this build has no window\n";
        return 2;
    }
#endif
    bool ok = true;
    if (scripts.empty() && !window && screenshot.empty()) {
        // Lines piped in are a script: an error ends them, and the exit status tells it.
        ConsoleInput input;
        ok = runLines(
            sim, [&input] { return input.next(); }, "stdin", stdinIsTerminal());
    } else {
        for (auto& path : scripts) {
            std::ifstream in(path);
            if (!in) {
                std::cerr << "corvex-sim: cannot open script " << path << "\n";
                ok = false;
                break;
            }
            auto next = [&in]() -> std::optional<std::string> {
                std::string line;
                if (stopRequested() || !std::getline(in, line))
                    return std::nullopt;
                return line;
            };
            if (!runLines(sim, next, path, false)) {
                ok = false;
                break;
            }
            if (stopRequested())
                break;
        }
    }
    int windowCode = 0;
#ifdef CORVEX_SIM_WINDOW
    if (ok && !stopRequested() && (window || !screenshot.empty()))
        windowCode = runWindow(sim, WindowOptions{screenshot});
#endif
    // The end of the session, however it came, keeps the settings in the data folder.
    sim.unloadAtEnd();
    stopFinished(sim.failedSaves == 0);
    host.setConsoleSink(nullptr);
    host.setEquipSink(nullptr);

    // How the session's checks went, when it had any.
    if (sim.checks > 0)
        std::cout << fmt::format("checks: {} passed, {} failed\n", sim.checks - sim.failedChecks, sim.failedChecks);
    // A failed save is told by the status whatever ended the session.
    if (stopRequested() && sim.failedSaves > 0)
        std::cerr << fmt::format("corvex-sim: ended by signal {} with settings not saved: exit status 2\n",
                                 stopExitCode() - 128);
    else if (stopRequested())
        return stopExitCode();
    if (windowCode != 0)
        return windowCode;
    return !ok || sim.failedSaves > 0 ? 2 : sim.failedExpects > 0 ? 1 : 0;
}
