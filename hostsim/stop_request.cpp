#include "stop_request.h"

#include <atomic>
#include <csignal>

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

} // namespace

bool stopRequested() { return stopSignal.load() != 0; }

int stopExitCode() { return 128 + stopSignal.load(); }

#if defined(_WIN32)

namespace {

std::mutex finishedMutex;
std::condition_variable finishedChanged;
bool finished = false;

// Runs on a thread the system starts for each event, so it may wait and lock.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    int sig = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    if (!stopSignal.compare_exchange_strong(none, sig)) {
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
            TerminateProcess(GetCurrentProcess(), 128 + sig); // the second: at once
        return TRUE;
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // Closing the console, logging off, shutting down: the process ends when this
    // returns, so wait (within the few seconds the system gives) for the save.
    std::unique_lock lock(finishedMutex);
    finishedChanged.wait_for(lock, std::chrono::seconds(4), [] { return finished; });
    return TRUE;
}

} // namespace

void installStopHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void stopFinished()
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
    // Blocked here, and so in every thread started from now on: only sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        for (;;) {
            int sig = 0;
            if (sigwait(&stops, &sig) != 0)
                continue;
            int none = 0;
            if (!stopSignal.compare_exchange_strong(none, sig))
                _exit(128 + sig); // the second: at once
        }
    }).detach();
}

void stopFinished() {}

#endif

} // namespace corvex::sim
