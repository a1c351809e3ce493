#include "tolvek-sim/live/TerminalReader.h"

#include <csignal>
#include <utility>

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

TerminalReader::TerminalReader(std::unique_ptr<LineSource> terminal, Inbox& inbox)
    : terminal_(std::move(terminal)), inbox_(inbox), thread_([this] { read(); }) {}

void TerminalReader::read() {
  while (std::optional<std::string> line = terminal_->next()) {
    std::unique_lock lock(mutex_);
    const std::int64_t given = ++given_;
    inbox_.push({Incoming::Kind::TypedLine, 0, std::move(*line), {}});
    ran_.wait(lock, [&] { return done_ >= given || released_; });
    // A session that ended with the line (exit) is no reason to prompt again.
    if (released_) break;
  }
  inbox_.push({Incoming::Kind::TypedEnd, 0, {}, {}});
}

void TerminalReader::lineRan() {
  {
    const std::lock_guard lock(mutex_);
    ++done_;
  }
  ran_.notify_one();
}

void TerminalReader::stop() {
  {
    const std::lock_guard lock(mutex_);
    released_ = true;
  }
  ran_.notify_one();
  if (!thread_.joinable()) return;
#if defined(_WIN32)
  // A console read cannot be woken on Windows: the reader ends with the program.
  thread_.detach();
  static_cast<void>(terminal_.release());
#else
  wakeForStop(SIGTERM);
  thread_.join();
  forgetStops();
#endif
}

}  // namespace tolvek_sim
