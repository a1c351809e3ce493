// The terminal's lines beside a live session, read on a thread of their own into the inbox.
#pragma once

#include <chrono>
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
  /// How long stop() waits for the reader's thread to end.
  static constexpr std::chrono::milliseconds kStopWait{500};

  /// Starts reading `terminal` into `inbox`, which must outlive the reader.
  TerminalReader(std::shared_ptr<LineSource> terminal, Inbox& inbox);
  /// Stops the reader.
  ~TerminalReader() { stop(); }
  TerminalReader(const TerminalReader&) = delete;
  TerminalReader& operator=(const TerminalReader&) = delete;

  /// The lines read.
  const LineSource& terminal() const { return *shared_->terminal; }
  /// Lets the reader prompt again, the line it gave having run.
  void lineRan();
  /// Stops the reader: it waits for no line, its read ends, and it touches the inbox no
  /// more. A thread that has not ended within kStopWait (held up drawing on a terminal that
  /// takes no more output) is left running, keeping the lines it reads.
  void stop();

  /// True once stop() left a thread running: the program must then end without waiting
  /// for it (std::_Exit), as the end of main would, since it may never end.
  static bool leftRunning();

 private:
  /// What the reader's thread shares with the reader, kept by both.
  struct Shared {
    std::shared_ptr<LineSource> terminal;  ///< the lines read
    Inbox* inbox;                          ///< where they go, until the reader is stopped
    std::mutex mutex;                      ///< guards what follows
    std::condition_variable ran;           ///< told when a line ran, or the reader was stopped
    std::condition_variable done;          ///< told when the thread ends its reading
    std::int64_t given = 0;                ///< lines handed to the session
    std::int64_t run = 0;                  ///< lines the session has run
    bool released = false;                 ///< stopped: the thread waits for no line
    bool ended = false;                    ///< the thread reads no more
  };

  /// The reader's thread: each line to the inbox, then their end.
  static void read(Shared& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;  ///< reads the lines; started last
};

}  // namespace tolvek_sim
