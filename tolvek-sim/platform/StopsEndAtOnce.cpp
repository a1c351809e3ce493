// A stop that ends the process from its handler, while a StopsEndAtOnce lives.
#include "tolvek-sim/platform/StopsEndAtOnce.h"

#include <atomic>
#include <csignal>
#include <thread>

#include "tolvek-sim/platform/StopSignals.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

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

/// Writes `line` to standard error, as a signal's handler may.
void writeError(const std::string& line) {
#if defined(_WIN32)
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &wrote,
            nullptr);
#else
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t wrote = write(2, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
#endif
}

}  // namespace

StopsEndAtOnce::StopsEndAtOnce(const std::function<std::string(const char* stop)>& line, int status)
    : status_(status) {
  const char* names[kStops] = {"Ctrl-C", "SIGTERM", "SIGHUP"};
  for (std::size_t i = 0; i < kStops; ++i) {
    const std::string text = line(names[i]);
#if defined(_WIN32)
    // Written as the C runtime writes standard error in text mode.
    for (const char c : text) {
      if (c == '\n') lines_[i] += '\r';
      lines_[i] += c;
    }
#else
    lines_[i] = text;
#endif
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
      writeError(now->lines[lineOf(signal)]);
#if defined(_WIN32)
      // Not ExitProcess, which would wait for the loader's lock that a hung load holds.
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(now->status));
#else
      _exit(now->status);
#endif
    }
  }
  handling.fetch_sub(1);
}

}  // namespace tolvek_sim
