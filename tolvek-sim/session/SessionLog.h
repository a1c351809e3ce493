// The session's log: errors, notices and what lines print, each named by the line being run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "testhost/Trace.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

class TickProgress;

/// The session's log: errors, notices and what lines print, on one stream. Each error and
/// notice starts with the name of the line being run ("demo.txt:12: "); a quiet log keeps
/// only the errors. Every line leaves through ShownLines, escaped. Counts the errors, and
/// whether the line being run reported one.
class SessionLog {
 public:
  /// Writes to `out`, which must outlive it.
  explicit SessionLog(std::ostream& out) : shown_(out) {}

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

  /// Logs an error, naming the line being run when there is one, and counts it. Each of
  /// these one-line messages is one line of the log, whatever it holds.
  void error(const std::string& message);
  /// Logs a notice, naming the line being run: something changed that the user should know
  /// of, which is no error (a value clamped to a limit).
  void notice(const std::string& message);
  /// Logs `text` as one line, whatever it holds (a page's line, a file's name); none when
  /// quiet.
  void line(std::string_view text);
  /// Where the log's other lines go: nowhere when quiet.
  std::ostream& say();
  /// Whether the lines being run come in a burst, each making the one before out of date
  /// (a page's quiet lines, as a slider is dragged). A burst's end writes out the news held.
  void setInBurst(bool inBurst);
  /// Logs news that the next such news makes out of date (where the box is drawn now), as
  /// one line. In a burst it is held (ShownLines::holdLine): the listener hears each at
  /// once, and the stream gets a burst's latest alone, before the line that follows it.
  /// None when quiet.
  void latestNews(std::string_view text);

  /// Who gave a line that the log echoes.
  enum class Echo {
    Page,   ///< a page: the line goes to the log's stream too
    Typed,  ///< the terminal, which shows what was typed: the listener alone hears it
  };
  /// Echoes a line given to run, after `prompt` ("page> "), as one line.
  void echo(std::string_view prompt, std::string_view line, Echo from);
  /// Told of each whole line of the log from now on, escaped as shown and without its end,
  /// echoes included; empty tells nobody.
  void setListener(ShownLines::Listener listener) { shown_.setListener(std::move(listener)); }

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
};

}  // namespace tolvek_sim
