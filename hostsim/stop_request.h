#pragma once

// Asking corvex-sim to stop the way the end of its input does: SIGINT, SIGTERM,
// SIGHUP (a closed terminal) and a closed output pipe on Linux, the console's
// Ctrl-C, Ctrl-Break and close events on Windows. The first asks; the session
// then unloads the plugin in order, which saves its settings. Later ones wait
// for that save, but a third Ctrl-C ends the process at once (never between the
// write of the new file and its rename).

namespace corvex::sim {

// Installs the handlers. Call it first in main, before any thread starts: on
// Linux the signals are then taken by a thread of their own, never in the
// middle of the host's code. SIGXFSZ is ignored there, so a write past the file
// size limit fails with "File too large" and the save reports it.
void installStopHandlers();

// Whether a stop was asked for. Checked between script lines, while waiting
// for typed input and at every frame of the window.
bool stopRequested();

// The exit code of a stopped session, as a shell gives it: 128 + the signal.
int stopExitCode();

// Tells a waiting console close event that the session has ended, so the system
// may end the process (Windows). After a closed pipe and a good save, ends the
// process as the closed pipe would have (Linux); after a failed one, returns, so
// the exit status says so.
void stopFinished(bool saved);

#if defined(_WIN32)
// The handler installStopHandlers gives the console (a BOOL WINAPI taking a
// DWORD); a check plays the system's events through it.
int __stdcall onConsoleEvent(unsigned long event);
#endif

} // namespace corvex::sim
