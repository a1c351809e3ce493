// The one way out for the lines a person reads: each written on with its control bytes escaped.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// The one way out for the lines a person reads (the log, standard error, a page's log): a
/// stream that writes each line on to `out` with its control characters and the bytes that
/// are no UTF-8 escaped (support::escapedControls), so that no text shown, typed, named or
/// sent by a page can move the terminal's cursor, change its colours or pass for a line of
/// its own. The newlines written end lines and stay; valid UTF-8 stays as it is, and text
/// escaped already passes unchanged.
class ShownLines final : private std::streambuf {
 public:
  /// Writes on to `out`, which must outlive it.
  explicit ShownLines(std::ostream& out) : out_(out), stream_(this) {}
  ShownLines(const ShownLines&) = delete;
  ShownLines& operator=(const ShownLines&) = delete;
  /// Writes out the line held and the part of a line written last.
  ~ShownLines() override {
    writeHeld();
    sync();
  }

  /// The stream to write to.
  std::ostream& stream() { return stream_; }

  /// Told of each whole line written from now on, as it was written (escaped, without its
  /// end); empty tells nobody.
  using Listener = std::function<void(std::string_view line)>;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  /// Tells the listener of `line`, escaped as one line, without writing it: a line that
  /// `out` shows already (what a person typed on its terminal).
  void tellListener(std::string_view line);
  /// Tells the listener of `line` at once, escaped as one line, but writes it only before
  /// whatever is written next (or by writeHeld()), unless a line held after it replaces it
  /// first: of a burst of lines each making the one before out of date, `out` gets the
  /// latest alone. A flush leaves it held. Given between whole lines.
  void holdLine(std::string_view line);
  /// Writes out the line held, if any.
  void writeHeld();

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  /// Writes out the line so far, and flushes `out`.
  int sync() override;
  /// Writes `line_` on escaped, and empties it.
  void writeLine();

  std::ostream& out_;    ///< where the lines go on
  std::ostream stream_;  ///< writes through this buffer
  std::string line_;     ///< the line being written, as given
  std::string shown_;    ///< its escaped text, kept for its room
  Listener listener_;
  std::string heard_;  ///< the escaped text of the line being written, for the listener
  std::string held_;   ///< the escaped line held, with its end; empty when none is
};

/// Writes `line` to `out` as one line, whatever it holds (a page's line, a file's name): its
/// newlines shown as \n, with the escapes ShownLines makes.
void writeLine(std::ostream& out, std::string_view line);

}  // namespace tolvek_sim
