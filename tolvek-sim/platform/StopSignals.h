// The stops that signals ask for: Ctrl-C to stop a command, SIGTERM and SIGHUP to end the session.
#pragma once

#include <chrono>
#include <vector>

namespace tolvek_sim {

/// Stops asked for by signals: Ctrl-C (SIGINT) asks to stop the command running, SIGTERM
/// and SIGHUP to end the session. The handlers only record the signal; the tick loop and
/// the line readers look at it, so that every way out ends the session in order (settings
/// saved, trace closed).

/// Installs the handlers. Reads of standard input are interrupted by them, not restarted.
/// SIGPIPE is ignored: writing to a pipe whose reader has gone fails instead (EPIPE).
void installStopHandlers();

/// Sets again the handling that installStopHandlers set, wherever other code in this
/// process changed it (a plug-in library's initialisers or onLoad may: an embedded
/// interpreter takes SIGINT), and lets the calling thread take the stop signals again if it
/// blocks them. The signals whose handling had changed, in the order SIGINT, SIGTERM,
/// SIGHUP, SIGPIPE ("SIGINT"); none before installStopHandlers has run. Windows has SIGINT
/// and SIGTERM alone, and a handler that its C runtime took away for the default after a
/// Ctrl-C counts as no change.
std::vector<const char*> restoreStopHandlers();

/// A file descriptor that turns readable each time a handler records a stop, so that a wait
/// for input can wait for stops as well; -1 before the handlers are installed, and on
/// Windows.
int stopWakeup();

/// Reads what stopWakeup() holds, so that it waits for the next stop; look at pendingStop()
/// after.
void drainStopWakeup();

/// Waits until `descriptor` can be read or a stop is asked for; false on a stop. On Windows,
/// which has no wakeup pipe to wait on beside the input, the wait is the read: true at once.
bool waitForInputOrStop(int descriptor);

/// Sleeps for `pause`, or until a handler records a stop when it is installed (not on
/// Windows), what stopWakeup() held then read: true when woken by a stop.
bool sleepUnlessWoken(std::chrono::milliseconds pause);

/// The signal that asked for a stop and is not yet dealt with, or 0.
int pendingStop();

/// Records a stop, as a handler does; a request to end the session is kept over Ctrl-C.
void requestStop(int signal);

/// Records a stop as a handler does, waking whatever waits for one (stopWakeup()): how a
/// program ends a reader of typed lines from another thread.
void wakeForStop(int signal);

/// How many times Ctrl-C was pressed since the program started, counted whether or not the
/// stop was dealt with: a reader of typed lines on a thread of its own tells each new one by
/// it, whoever forgets the stop.
unsigned interruptCount();

/// Forgets a Ctrl-C once the command it stopped has returned to the prompt.
void clearInterrupt();

/// Forgets every stop, for a process that runs one session after another.
void forgetStops();

/// The signal as a user knows it: "Ctrl-C", "SIGTERM".
const char* stopName(int signal);

}  // namespace tolvek_sim
