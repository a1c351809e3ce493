// What a session knows of the terminal a person watches: its width for help, and where a
// long sim_tick shows its progress.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <utility>

namespace tolvek_sim {

/// The terminal a session's person watches, as the run sets it up before the first line:
/// asked for its width when help is shown, and where a long run of ticks draws its progress.
/// Read on the session's thread.
class SessionTerminal {
 public:
  /// Asked for the terminal's width in columns whenever help is shown; 0 for no terminal,
  /// where help is 80 columns wide.
  void setColumns(std::function<std::size_t()> columns) { columns_ = std::move(columns); }
  /// Shows the progress of a long sim_tick on `terminal`; null shows none. `logOut`, when
  /// the log reaches that terminal through a thread of its own (standard output's queue),
  /// writes it out before the line is drawn: false when it cannot now, and the line waits.
  void setProgressTerminal(std::ostream* terminal, std::function<bool()> logOut = {}) {
    progressTerminal_ = terminal;
    logOut_ = std::move(logOut);
  }

  /// How wide help is: the terminal's width, or 80 columns.
  std::size_t helpWidth() const {
    constexpr std::size_t kWithoutTerminal = 80;
    const std::size_t columns = columns_ ? columns_() : 0;
    return columns > 0 ? columns : kWithoutTerminal;
  }
  /// Where long runs show progress; null for nowhere.
  std::ostream* progressTerminal() const { return progressTerminal_; }
  /// Writes the log out before the progress is drawn; empty when it needs no writing out.
  const std::function<bool()>& logOut() const { return logOut_; }

 private:
  std::ostream* progressTerminal_ = nullptr;  ///< where long runs show progress, if anywhere
  std::function<bool()> logOut_;              ///< writes the log out before the progress
  std::function<std::size_t()> columns_;      ///< the terminal's width, if asked
};

}  // namespace tolvek_sim
