// A stop that ends the process from its handler, while a StopsEndAtOnce lives.
#include "tolvek-sim/platform/StopsEndAtOnce.h"

#include <atomic>
#include <csignal>
#include <thread>

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

namespace {

/// What the handler acts on while one lives.
struct Armed {
  const std::string* lines = nullptr;  ///< StopsEndAtOnce::kStops of them
  int status = 0;
};

std::atomic<const Armed*> armed{nullptr};
/// Handlers between their look at `armed` and their end, which a StopsEndAtOnce going waits
/// for: the lines they may be writing are its own.
std::atomic<int> handling{0};
/// Ctrl-Cs counted since the one living began.
std::atomic<unsigned> interrupts{0};
static_assert(std::atomic<const Armed*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<unsigned>::is_always_lock_free,
              "used in a signal handler");

/// The one StopsEndAtOnce living, as the handler sees it.
Armed current;

/// Which of the lines is the stop `signal`'s.
std::size_t lineOf(int signal) {
  if (signal == SIGINT) return 0;
  if (signal == SIGTERM) return 1;
  return 2;
}

}  // namespace

StopsEndAtOnce::StopsEndAtOnce(const std::function<std::string(const char* stop)>& line, int status)
    : status_(status) {
  const char* names[kStops] = {"Ctrl-C", "SIGTERM", "SIGHUP"};
  for (std::size_t i = 0; i < kStops; ++i) {
    lines_[i] = asStandardErrorWrites(line(names[i]));
  }
  current = {lines_.data(), status_};
  interrupts.store(pendingStop() != 0 ? 1 : 0);
  armed.store(&current);
}

StopsEndAtOnce::~StopsEndAtOnce() {
  armed.store(nullptr);
  // A handler on another thread that saw it armed ends the process while writing a line of
  // this object's: this waits for it. One on this thread has returned before this goes on.
  while (handling.load() != 0) std::this_thread::yield();
}

void endAtOnceIfAsked(int signal) {
  handling.fetch_add(1);
  if (const Armed* now = armed.load()) {
    if (signal != SIGINT || interrupts.fetch_add(1) + 1 >= 2) {
      writeToStandardError(now->lines[lineOf(signal)]);
      endProcessNow(now->status);
    }
  }
  handling.fetch_sub(1);
}

}  // namespace tolvek_sim
