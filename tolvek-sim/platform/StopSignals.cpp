#include "tolvek-sim/platform/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include "tolvek-sim/platform/StopsEndAtOnce.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
std::atomic<unsigned> interrupts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "set from a signal handler");

/// The pipe that stopWakeup() reads: each stop writes a byte.
int wakeup[2] = {-1, -1};

extern "C" void recordStop(int signal) {
  requestStop(signal);
#if !defined(_WIN32)
  const int saved = errno;
  const char byte = 0;
  // A full pipe wakes the reader all the same, so a failed write needs nothing.
  if (wakeup[1] >= 0) [[maybe_unused]]
    const ssize_t written = write(wakeup[1], &byte, 1);
  errno = saved;
#endif
}

/// The handler of the stop signals.
extern "C" void onStopSignal(int signal) {
  endAtOnceIfAsked(signal);
  recordStop(signal);
}

}  // namespace

void wakeForStop(int signal) { recordStop(signal); }

void requestStop(int signal) {
  if (signal == SIGINT) interrupts.fetch_add(1);
  int current = pending.load();
  while ((current == 0 || current == SIGINT) && !pending.compare_exchange_weak(current, signal)) {
  }
}

int pendingStop() { return pending.load(std::memory_order_relaxed); }

unsigned interruptCount() { return interrupts.load(); }

void clearInterrupt() {
  int interrupt = SIGINT;
  pending.compare_exchange_strong(interrupt, 0);
}

void forgetStops() { pending.store(0); }

const char* stopName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGTERM:
      return "SIGTERM";
#if !defined(_WIN32)
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "a signal";
  }
}

int stopWakeup() { return wakeup[0]; }

#if defined(_WIN32)

void installStopHandlers() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

void drainStopWakeup() {}

#else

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
}

#endif

}  // namespace tolvek_sim
