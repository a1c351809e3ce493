// Standard output as the session writes it: a queue bounded in memory, which a writer thread
// of its own writes out, so that a reader that stops reading holds up that thread alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>

#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/lines/TerminalLog.h"

namespace tolvek_sim {

class OutputFile;

/// The way to standard output. What is written to its streams goes into a queue, at most
/// `bound` bytes of it, and a writer thread of its own writes it on to the output, so that
/// a pipe nobody reads or a terminal that takes no more (Ctrl-S) blocks that thread alone,
/// never the session's. On a terminal the writer breaks the lines to its width and shows
/// them above the line being typed (TerminalLog), so that its waits for the screen are its
/// own too. Everything leaves in the order it was written.
///
/// Past the bound the log's lines are dropped and counted, or waited for (WhenFull); the
/// writer then tells how many in their place, "… 312 lines not shown while standard output
/// was not read", when the reader reads again. What the kept stream gets (the greeting, a
/// prompt, the summary: few and short) is never dropped and never waited for.
///
/// Threads: the streams, the setters, startWriter(), failure(), drain() and finish() are
/// called from one thread, the session's, and waitWritten() from any; the writer thread
/// calls the output and the typing source given (showAbove). Until startWriter() what is
/// written goes out at once, on the session's thread.
class OutputQueue {
 public:
  /// The bound of a queue: far above what a reader that reads takes at once, far below what
  /// a session's memory may grow by.
  static constexpr std::size_t kBound = std::size_t{32} << 20;

  /// What a line of the log does when it does not fit within the bound.
  enum class WhenFull {
    /// It waits for room, so that a slow reader (less) loses nothing; once a stop is asked
    /// for (pendingStop(): SIGTERM, SIGHUP, Ctrl-C), and until it is forgotten, it is
    /// dropped instead, so that the session can end.
    Wait,
    /// It is dropped and counted: a session that runs in real time never waits.
    Drop,
  };

  /// Writes to `out`, which must outlive the writer. When `columns` is given (a terminal's
  /// width, asked at each line), the lines are broken to it as a terminal shows them.
  /// The writer starts with startWriter().
  OutputQueue(std::ostream& out, std::function<std::size_t()> columns, std::size_t bound = kBound);
  /// Writes out what is queued, however long that takes, and ends the writer. Not to be
  /// reached once finish() gave false: the writer may never end, and the program must end
  /// without it (std::_Exit).
  ~OutputQueue();
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  /// The log's lines, which may be dropped past the bound.
  std::ostream& log() { return log_.stream; }
  /// Lines and prompts that are never dropped.
  std::ostream& kept() { return kept_.stream; }
  /// The queue behind `stream`, one of its two; null for any other stream.
  static OutputQueue* of(std::ostream& stream);
  /// The output file written, when the output is one (its descriptor is the run's log).
  const OutputFile* file() const;

  /// Starts the writer thread, once the plug-in is loaded: no thread but the program's own
  /// may run while the system's loader loads it, as under Wine a load that crashes there,
  /// which LoadCrashGuard catches, hangs while another thread runs.
  void startWriter();
  /// What a line of the log does when it does not fit; Wait at first.
  void setWhenFull(WhenFull whenFull);
  /// From the writer's next write on, shows what it writes above the line that `typing`
  /// edits (showAbove), what was queued before included, so that a backlog goes above a
  /// prompt drawn meanwhile; null shows it as it comes. The writer shares `typing` until its
  /// next write after the next call.
  void setTyping(std::shared_ptr<LineSource> typing);

  /// The first failure of a write to the output, with its reason ("cannot write the log to
  /// standard output: Broken pipe"); nothing while all is well. After one the writer
  /// writes nothing more, and what is queued goes at once.
  std::optional<std::string> failure() const;

  /// Waits until the writer has written out everything written so far: as long as that
  /// takes while lines wait for room (WhenFull::Wait) and no stop is asked for, else at most
  /// `patience`. True when it has; false when it gave up. A writer still in the write that
  /// a drain waited for in vain is given no more time by the next.
  bool drain(std::chrono::milliseconds patience);
  /// Drains, then ends the writer; false when the drain gave up, the writer still waiting
  /// on the output.
  bool finish(std::chrono::milliseconds patience);
  /// Waits, on any thread, until the writer has written out what was queued when it was
  /// called (what the streams were flushed of): as long as that takes, but a stop asked for
  /// (pendingStop()) ends the wait. True when it was written. A line editor waits so before
  /// it draws its prompt, so that the prompt comes after the log.
  bool waitWritten();

 private:
  /// A piece of what goes out, in order.
  struct Piece {
    enum class Kind {
      Text,     ///< `text` as it is
      Dropped,  ///< `dropped` lines of the log were dropped here
    };
    Kind kind = Kind::Text;
    std::string text;
    std::int64_t dropped = 0;
  };

  /// One of the two streams: what is written gathers into lines, each queued whole (a part
  /// of one when it is flushed).
  struct Entry final : std::streambuf {
    Entry(OutputQueue& queue, bool keep) : queue(queue), keep(keep), stream(this) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    /// Queues the part of a line written so far; -1 once the output has failed.
    int sync() override;

    OutputQueue& queue;
    bool keep;         ///< never dropped
    std::string line;  ///< the line being written
    std::ostream stream;
  };

  /// Queues `text`, a line (`ends`) or the start of one, of the log or kept.
  void push(std::string text, bool keep, bool ends);
  /// Counts a line of the log dropped, in its place.
  void countDropped();
  /// The writer thread: writes the pieces as they come, until closing_ with none left.
  void writeOut();
  /// Writes `text` to the output, above the line being typed when there is one.
  void show(const std::string& text);
  /// The writer's: takes the typing set since its last write.
  void takeTyping();

  std::ostream& out_;
  /// On a terminal: the lines broken to its width, above the line being typed.
  std::optional<TerminalLog> terminal_;
  const std::size_t bound_;
  Entry log_{*this, false};
  Entry kept_{*this, true};
  bool droppingLine_ = false;  ///< the start of the log's line being written was dropped

  mutable std::mutex mutex_;       ///< guards what follows
  std::condition_variable ready_;  ///< told of each piece queued, and of closing_
  std::condition_variable room_;   ///< told whenever the writer has written a batch
  std::deque<Piece> pieces_;       ///< queued, not yet taken by the writer
  std::size_t queued_ = 0;         ///< the bytes of the pieces queued and being written
  std::uint64_t taken_ = 0;        ///< the bytes ever queued
  std::uint64_t written_ = 0;      ///< the bytes ever written, or given up after a failure
  bool writing_ = false;           ///< the writer writes a batch it took
  WhenFull whenFull_ = WhenFull::Wait;
  std::uint64_t batches_ = 0;  ///< the batches the writer has written
  /// The batch a drain waited for in vain, counted as batches_ counts.
  std::optional<std::uint64_t> stuckIn_;
  bool closing_ = false;  ///< finish(): the writer ends once all is written
  std::optional<std::string> failure_;
  std::shared_ptr<LineSource> nextTyping_;  ///< set for the writer to take
  bool typingSet_ = false;                  ///< nextTyping_ was set since the writer took it

  /// The writer's own: what it shows the lines above.
  std::shared_ptr<LineSource> typing_;
  bool atLineStart_ = true;  ///< the writer's last byte ended a line
  std::thread writer_;       ///< started last
};

/// "… 312 lines not shown while standard output was not read", the line that tells of
/// `count` lines dropped.
std::string droppedLinesText(std::int64_t count);

}  // namespace tolvek_sim
