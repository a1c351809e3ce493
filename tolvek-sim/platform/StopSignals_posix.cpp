// The stop signals' handlers on Linux: SIGINT, SIGTERM and SIGHUP recorded, each waking a
// pipe that waits for input can wait on too, and SIGPIPE ignored.
#include "tolvek-sim/platform/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include "tolvek-sim/platform/StopsEndAtOnce.h"

namespace tolvek_sim {

namespace {

/// The pipe that stopWakeup() reads: each stop writes a byte.
int wakeup[2] = {-1, -1};

extern "C" void recordStop(int signal) {
  requestStop(signal);
  const int saved = errno;
  const char byte = 0;
  // A full pipe wakes the reader all the same, so a failed write needs nothing.
  if (wakeup[1] >= 0) [[maybe_unused]]
    const ssize_t written = write(wakeup[1], &byte, 1);
  errno = saved;
}

/// The handler of the stop signals.
extern "C" void onStopSignal(int signal) {
  endAtOnceIfAsked(signal);
  recordStop(signal);
}

/// Whether installStopHandlers has run: before, there are no handlers to set again.
std::atomic<bool> installed{false};

}  // namespace

void wakeForStop(int signal) { recordStop(signal); }

const char* stopName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

int stopWakeup() { return wakeup[0]; }

namespace {

/// The signals that ask for a stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// How the stop signals are handled.
struct sigaction stopAction() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for a line returns, so that the reader sees the stop.
  action.sa_flags = 0;
  return action;
}

}  // namespace

void drainStopWakeup() {
  char bytes[64];
  while (wakeup[0] >= 0 && read(wakeup[0], bytes, sizeof bytes) > 0) {
  }
}

bool waitForInputOrStop(int descriptor) {
  while (true) {
    // A stop recorded before the wait began is seen too: its byte is in the wakeup pipe.
    pollfd ready[] = {{descriptor, POLLIN, 0}, {stopWakeup(), POLLIN, 0}};
    const int count = poll(ready, stopWakeup() < 0 ? 1 : 2, -1);
    if (pendingStop() != 0) return false;
    if (count < 0 && errno != EINTR) return true;  // the read tells what is wrong
    if (count > 0 && ready[0].revents != 0) return true;
    drainStopWakeup();
  }
}

bool sleepUnlessWoken(std::chrono::milliseconds pause) {
  if (stopWakeup() < 0) {
    std::this_thread::sleep_for(pause);
    return false;
  }
  pollfd wakeup{stopWakeup(), POLLIN, 0};
  const bool woken = ::poll(&wakeup, 1, static_cast<int>(pause.count())) > 0;
  if (woken) drainStopWakeup();
  return woken;
}

void installStopHandlers() {
  if (pipe(wakeup) == 0) {
    for (const int end : wakeup) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
  }
  const struct sigaction action = stopAction();
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // A reader that went away (tolvek-sim ... | head) is a write that fails with EPIPE, an
  // output error that ends the session in order, not a signal that kills it mid-record.
  std::signal(SIGPIPE, SIG_IGN);
  installed = true;
}

std::vector<const char*> restoreStopHandlers() {
  std::vector<const char*> changed;
  if (!installed) return changed;
  const struct sigaction ours = stopAction();
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  sigset_t unblock;
  sigemptyset(&unblock);
  for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"},
                                     std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGPIPE, "SIGPIPE"}}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    // The flags that change what a stop does; the system adds others of its own.
    constexpr int kMeant = SA_SIGINFO | SA_RESTART | SA_RESETHAND | SA_NODEFER;
    const bool same =
        signal == SIGPIPE
            ? (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN
            : (now.sa_flags & kMeant) == ours.sa_flags && now.sa_handler == ours.sa_handler;
    const bool masked = signal != SIGPIPE && sigismember(&blocked, signal) == 1;
    if (same && !masked) continue;
    changed.push_back(name);
    if (masked) sigaddset(&unblock, signal);
    if (signal == SIGPIPE) {
      std::signal(SIGPIPE, SIG_IGN);
    } else {
      sigaction(signal, &ours, nullptr);
    }
  }
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  return changed;
}

}  // namespace tolvek_sim
