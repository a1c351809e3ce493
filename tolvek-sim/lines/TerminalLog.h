// The log as a terminal shows it: long lines broken at blanks, written above the line being typed.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include "tolvek-sim/lines/LineSource.h"

namespace tolvek_sim {

/// The log as a terminal shows it: each line longer than the terminal is wide broken at
/// blanks with a hanging indent (hangingLine), so that the terminal cuts no word or number,
/// and, while a person types beside it on another thread, written above the line being
/// typed (LineSource::showAbove). What it is given is escaped already, and a break falls on a
/// blank only, so no escape is cut. Files and pipes are given no TerminalLog: they keep a
/// line a record.
class TerminalLog final : private std::streambuf {
 public:
  /// Writes to `out`, a terminal `columns()` wide (0: unknown, lines as they are); both must
  /// outlive it.
  TerminalLog(std::ostream& out, std::function<std::size_t()> columns)
      : out_(out), columns_(std::move(columns)), stream_(this) {}
  TerminalLog(const TerminalLog&) = delete;
  TerminalLog& operator=(const TerminalLog&) = delete;
  /// Writes out the part of a line written last.
  ~TerminalLog() override { sync(); }

  /// The stream to write to.
  std::ostream& stream() { return stream_; }
  /// Shows the lines above what `typing` edits from now on; null writes them as they come.
  /// `typing` must outlive its use here.
  void setTyping(LineSource* typing) { typing_ = typing; }

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  /// Writes out every line so far, the part of one too, and flushes `out`.
  int sync() override;
  /// Writes out the first `count` bytes of `pending_`, each line broken to the width.
  void show(std::size_t count);

  std::ostream& out_;
  std::function<std::size_t()> columns_;
  std::ostream stream_;  ///< writes through this buffer
  LineSource* typing_ = nullptr;
  std::string pending_;  ///< written and not yet shown
};

}  // namespace tolvek_sim
