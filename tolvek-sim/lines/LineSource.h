// Where a session's console lines come from, a script or a person typing, and what each tells.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tolvek_sim {

/// Where a session's console lines come from: a script, or a person typing.
class LineSource {
 public:
  virtual ~LineSource() = default;

  /// The next line, without its end; nothing once the lines have ended, or when a signal
  /// asked to end the session while waiting for one.
  virtual std::optional<std::string> next() = 0;

  /// True when a person types the lines: their errors carry no line number, and a stop
  /// ends the session in order, as a REPL's or a server's does, rather than as an error.
  virtual bool typed() const = 0;

  /// True when a person types the lines after a prompt they see: Ctrl-C then drops the
  /// line being typed, or stops only the command running and brings the prompt back. Where
  /// no prompt is in sight (standard output a file or a pipe, or none at all), Ctrl-C ends
  /// the session instead, as there is nothing to come back to.
  virtual bool prompted() const { return false; }

  /// What errors call the lines' origin ("demo.txt"); unused when they are typed.
  virtual const std::string& name() const = 0;

  /// Why the lines ended before the end of their input, once next() gave nothing for it: a
  /// read that failed, a line too long ("the line is longer than 1 MiB"). Nothing when they
  /// ended as they should.
  virtual std::optional<std::string> failure() const { return std::nullopt; }

  /// Runs `write`, which writes to the terminal the lines are typed on, from a thread other
  /// than the one reading them: a line editor shows what it wrote above the line being
  /// typed, which it draws again as it was. By default `write` simply runs.
  virtual void showAbove(const std::function<void()>& write) { write(); }
};

}  // namespace tolvek_sim
