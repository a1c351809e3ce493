// The session's log: the events it tells, each written as the one renderer makes its line
// and told as it is to the log's listener (a live session's pages).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "testhost/Trace.h"
#include "tolvek-sim/events/SessionEvent.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

class TickProgress;

/// The session's log: the session's events (SessionEvent.h) and what lines print, on one
/// stream, each event as its line (EventText.h). Each error and notice names the line being
/// run ("demo.txt:12: "); a quiet log keeps only the errors. Every line leaves through
/// ShownLines, escaped. Counts the errors, and whether the line being run reported one. Used
/// on the session's thread alone.
class SessionLog {
 public:
  /// Writes to `out`, which must outlive it.
  explicit SessionLog(std::ostream& out) : shown_(out) {}
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  /// Keeps only the errors from now on.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }
  /// Sends each error to `early` ("tolvek-sim: " and the message) until it is set back to
  /// null: errors that end the run before it starts go where the command line's do.
  void setEarlyErrors(std::ostream* early) { early_ = early; }
  /// Records each error and notice to `trace` too; null records none.
  void setTrace(testhost::Trace* trace) { trace_ = trace; }
  /// The progress line of the ticks running, cleared before anything is written; null
  /// while none runs.
  void setProgress(TickProgress* progress) { progress_ = progress; }

  /// Tells `event`: writes its line (none when quiet, but for an error) and tells the
  /// listener of it. An ErrorEvent is counted, a LineRun of a page is written, one typed or
  /// of a script is the listener's alone, and a BoxNews drawn in a burst is held (see
  /// setInBurst) and told as moving.
  void tell(const SessionEvent& event);
  /// Logs an error, naming the line being run when there is one, and counts it. Each of
  /// these one-line messages is one line of the log, whatever it holds.
  void error(const std::string& message);
  /// Logs a notice, naming the line being run: something changed that the user should know
  /// of, which is no error (a value clamped to a limit).
  void notice(const std::string& message);
  /// Logs `text` as one line, whatever it holds (a page's line, a file's name); none when
  /// quiet.
  void line(std::string_view text);
  /// Where the log's other lines go, each told to the listener as Said: nowhere when quiet.
  std::ostream& say();
  /// Whether the lines being run come in a burst, each making the one before out of date
  /// (a page's quiet lines, as a slider is dragged). In a burst, the news of where the box
  /// is drawn is held (ShownLines::holdLine): the listener hears each at once, and the stream
  /// gets a burst's latest alone, before the line that follows it. A burst's end writes out
  /// the news held.
  void setInBurst(bool inBurst);

  /// Told of each event from now on with the line the log shows of it, escaped and without
  /// its end (empty for a script's line run, which the log does not show), and of each
  /// other whole line of the log as Said; not of what a quiet log leaves out.
  using Listener = std::function<void(const SessionEvent& event, std::string_view shown)>;
  /// Empty tells nobody.
  void setListener(Listener listener);

  /// "demo.txt:12: " for line `number` of `lines`; empty when they are typed.
  static std::string prefixOf(const LineSource* lines, int number);
  /// Names the line now run, by `prefix`, in each error and notice until endLine().
  void startLine(std::string prefix);
  /// Ends the line: true when it reported no error.
  bool endLine();

  std::int64_t errors() const { return errors_; }
  /// The stream it writes to, quiet or not.
  std::ostream& stream() { return out_; }

 private:
  /// Writes the line of `event` to `out`, the listener hearing it as `event`.
  void write(std::ostream& out, const SessionEvent& event);

  ShownLines shown_;  ///< where every line leaves
  std::ostream& out_ = shown_.stream();
  std::ostream nowhere_{nullptr};  ///< swallows what a quiet log leaves out
  std::ostream* early_ = nullptr;  ///< where errors go before the run starts, if elsewhere
  testhost::Trace* trace_ = nullptr;
  TickProgress* progress_ = nullptr;
  bool quiet_ = false;
  bool inBurst_ = false;     ///< the lines being run come in a burst
  std::string prefix_;       ///< names the line being run; empty between lines
  bool lineFailed_ = false;  ///< an error was reported while the line ran
  std::int64_t errors_ = 0;
  Listener listener_;
  const SessionEvent* telling_ = nullptr;  ///< the event being written; null for Said lines
};

}  // namespace tolvek_sim
