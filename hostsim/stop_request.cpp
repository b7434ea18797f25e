#include "stop_request.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include "sdk/kept_file.h"

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <chrono>
#  include <condition_variable>
#  include <mutex>
#else
#  include <pthread.h>
#  include <unistd.h>
#  include <thread>
#endif

namespace corvex::sim {

namespace {

std::atomic<int> stopSignal{0}; // the signal that asked first; 0 while none did

// A stop after the first waits for the save that one started: a closed terminal
// sends SIGHUP twice. Only a third Ctrl-C ends the process at once.
void anotherStop(int ctrlCs, int code)
{
    if (ctrlCs == 2)
        std::fputs("corvex-sim: saving the settings; Ctrl-C once more ends it at once, without saving\n", stderr);
    if (ctrlCs >= 3)
        corvex::sdk::kept_file::endProcessAtOnce(code);
}

} // namespace

bool stopRequested() { return stopSignal.load() != 0; }

int stopExitCode() { return 128 + stopSignal.load(); }

#if defined(_WIN32)

namespace {

std::mutex finishedMutex;
std::condition_variable finishedChanged;
bool finished = false;

std::atomic<int> ctrlCs{0};

} // namespace

// Runs on a thread the system starts for each event, so it may wait and lock.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    int sig = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    stopSignal.compare_exchange_strong(none, sig);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        anotherStop(++ctrlCs, 128 + sig);
        return TRUE;
    }
    // Closing the console, logging off, shutting down: the process ends when this
    // returns, first event or not, so wait for the save (the system ends it
    // anyway once the few seconds it gives are up).
    std::unique_lock lock(finishedMutex);
    finishedChanged.wait(lock, [] { return finished; });
    return TRUE;
}

void installStopHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void stopFinished(bool /*saved*/)
{
    {
        std::lock_guard lock(finishedMutex);
        finished = true;
    }
    finishedChanged.notify_all();
}

#else

void installStopHandlers()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    std::signal(SIGXFSZ, SIG_IGN);
    // A write to a closed pipe fails with EPIPE, in the writing thread: there it
    // asks for a stop (an atomic store is all a handler may do), and the session
    // saves before the process ends as a closed pipe ends it.
    struct sigaction closedPipe {};
    closedPipe.sa_handler = [](int) {
        int none = 0;
        stopSignal.compare_exchange_strong(none, SIGPIPE);
    };
    closedPipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &closedPipe, nullptr);
    // Blocked here, and so in every thread started from now on: only sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        for (int ctrlCs = 0;;) {
            int sig = 0;
            if (sigwait(&stops, &sig) != 0)
                continue;
            int none = 0;
            stopSignal.compare_exchange_strong(none, sig);
            if (sig == SIGINT)
                anotherStop(++ctrlCs, 128 + sig);
        }
    }).detach();
}

void stopFinished(bool saved)
{
    if (!saved || stopSignal.load() != SIGPIPE)
        return;
    std::signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
}

#endif

} // namespace corvex::sim
