// stop_events_check: plays the console events Windows sends corvex-sim through
// its handler. A close event that comes while the save a Ctrl-C started runs
// waits for that save, as the first close event does: the system ends the
// process as soon as the handler returns. A second Ctrl-C waits too; a third
// ends the process at once with 130 (checked in a process of its own).
// Exits 0 when all holds; prints what did not.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <process.h>

#include <windows.h>

#include "stop_request.h"

using namespace std::chrono_literals;
using corvex::sim::onConsoleEvent;

namespace {

int failed = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "stop_events_check: %s\n", what);
        ++failed;
    }
}

// Whether the event's handler returns within `timeout`; it goes on in the background when not.
std::future<int> send(DWORD event) { return std::async(std::launch::async, onConsoleEvent, event); }

} // namespace

int main(int argc, char** argv)
{
    corvex::sim::installStopHandlers();
    if (argc == 2 && std::strcmp(argv[1], "three-ctrl-c") == 0) {
        for (int i = 0; i < 3; ++i)
            send(CTRL_C_EVENT).wait_for(2s);
        return 1; // the third should have ended the process
    }

    check(send(CTRL_C_EVENT).wait_for(2s) == std::future_status::ready, "the first Ctrl-C did not return at once");
    check(corvex::sim::stopRequested(), "the first Ctrl-C asked for no stop");
    // The save runs: each close event waits for it, and so does a second Ctrl-C.
    auto close = send(CTRL_CLOSE_EVENT);
    auto logoff = send(CTRL_LOGOFF_EVENT);
    check(close.wait_for(500ms) == std::future_status::timeout, "a close event during the save returned at once");
    check(logoff.wait_for(0ms) == std::future_status::timeout, "a logoff event during the save returned at once");
    std::fflush(stderr);
    check(send(CTRL_C_EVENT).wait_for(2s) == std::future_status::ready, "the second Ctrl-C did not return");
    corvex::sim::stopFinished(true);
    check(close.wait_for(2s) == std::future_status::ready, "the close event did not return once the save was done");
    check(logoff.wait_for(2s) == std::future_status::ready, "the logoff event did not return once the save was done");
    check(corvex::sim::stopExitCode() == 130, "the stop's exit code is not 130");

    intptr_t code = _spawnl(_P_WAIT, argv[0], argv[0], "three-ctrl-c", nullptr);
    check(code == 130, "the third Ctrl-C did not end the process with 130");
    if (failed == 0)
        std::printf("stop_events_check: all events handled as expected\n");
    return failed == 0 ? 0 : 1;
}
