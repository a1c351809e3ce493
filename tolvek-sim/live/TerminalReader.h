#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/live/Inbox.h"

namespace tolvek_sim {

/// The terminal's lines beside a live session, read on a thread of their own: each goes to
/// the inbox, and the reader waits for it to have run before it reads, and so prompts, again,
/// so that the line's messages come before the next prompt.
class TerminalReader {
 public:
  /// Starts reading `terminal` into `inbox`, which must outlive the reader.
  TerminalReader(std::unique_ptr<LineSource> terminal, Inbox& inbox);
  /// Stops the reader.
  ~TerminalReader() { stop(); }
  TerminalReader(const TerminalReader&) = delete;
  TerminalReader& operator=(const TerminalReader&) = delete;

  /// Lets the reader prompt again, the line it gave having run.
  void lineRan();
  /// Stops the reader: it waits for no line, and its read ends.
  void stop();

 private:
  /// The reader's thread: each line to the inbox, then their end.
  void read();

  std::unique_ptr<LineSource> terminal_;
  Inbox& inbox_;
  std::mutex mutex_;             ///< guards the counts and released_
  std::condition_variable ran_;  ///< told when a line ran, or the reader was stopped
  std::int64_t given_ = 0;       ///< lines handed to the session
  std::int64_t done_ = 0;        ///< lines the session has run
  bool released_ = false;        ///< stopped: the reader waits for no line
  std::thread thread_;           ///< reads the lines; started last
};

}  // namespace tolvek_sim
