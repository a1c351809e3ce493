// The terminal's lines read on a thread of their own, each waited for to have run before the next.
#include "tolvek-sim/live/TerminalReader.h"

#include <atomic>
#include <csignal>
#include <utility>

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

namespace {

std::atomic<bool> threadLeft{false};

}  // namespace

TerminalReader::TerminalReader(std::shared_ptr<LineSource> terminal, Inbox& inbox)
    : shared_(std::make_shared<Shared>()) {
  shared_->terminal = std::move(terminal);
  shared_->inbox = &inbox;
  // The thread keeps what it shares: it may outlive the reader (stop()).
  thread_ = std::thread([shared = shared_] { read(*shared); });
}

void TerminalReader::read(Shared& shared) {
  while (std::optional<std::string> line = shared.terminal->next()) {
    std::unique_lock lock(shared.mutex);
    if (shared.released) break;
    const std::int64_t given = ++shared.given;
    shared.inbox->push({Incoming::Kind::TypedLine, 0, std::move(*line), {}});
    shared.ran.wait(lock, [&] { return shared.run >= given || shared.released; });
    // A session that ended with the line (exit) is no reason to prompt again.
    if (shared.released) break;
  }
  const std::lock_guard lock(shared.mutex);
  if (!shared.released) shared.inbox->push({Incoming::Kind::TypedEnd, 0, {}, {}});
  shared.ended = true;
  shared.done.notify_all();
}

void TerminalReader::lineRan() {
  {
    const std::lock_guard lock(shared_->mutex);
    ++shared_->run;
  }
  shared_->ran.notify_one();
}

void TerminalReader::stop() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->released = true;
  }
  shared_->ran.notify_one();
  if (!thread_.joinable()) return;
#if defined(_WIN32)
  // A console read cannot be woken on Windows: the reader ends with the program.
  thread_.detach();
#else
  wakeForStop(SIGTERM);
  bool ended = false;
  {
    std::unique_lock lock(shared_->mutex);
    ended = shared_->done.wait_for(lock, kStopWait, [this] { return shared_->ended; });
  }
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
    threadLeft = true;
  }
  forgetStops();
#endif
}

bool TerminalReader::leftRunning() { return threadLeft; }

}  // namespace tolvek_sim
