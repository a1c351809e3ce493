// The stops that signals asked for, as the handlers record them and the session reads them,
// on every system.
#include "tolvek-sim/platform/StopSignals.h"

#include <atomic>
#include <csignal>

namespace tolvek_sim {

namespace {

std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
std::atomic<unsigned> interrupts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "set from a signal handler");

}  // namespace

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

}  // namespace tolvek_sim
