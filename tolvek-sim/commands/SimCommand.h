// A line of the simulator in the session's table: its definition and what runs it, with the
// arguments given as its usage read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tolvek-sim/commands/CommandDefinition.h"
#include "tolvek-sim/commands/CommandError.h"
#include "tolvek-sim/commands/Usage.h"

namespace tolvek_sim {

/// The arguments of a simulator command, which fit its usage and which its arguments' kinds
/// have read.
struct Arguments {
  const std::vector<std::string>& words;  ///< the words after the command's name
  std::size_t form;                       ///< which of the usage's forms they fit, from 0
  /// One for each argument of the form: a number's value, a number left out its fallback.
  std::vector<ArgumentValue> values;

  std::size_t size() const { return words.size(); }
  bool empty() const { return words.empty(); }
  const std::string& operator[](std::size_t i) const { return words[i]; }
  /// Argument `i`'s number: a Number's float, a Speed.
  double number(std::size_t i) const { return values[i].number; }
  /// Argument `i`'s whole number: a Whole, a Time's ticks.
  std::int64_t whole(std::size_t i) const { return values[i].whole; }
};

/// What runs a simulator command, given arguments that fit its usage.
using CommandRun = std::function<CommandResult(const Arguments&)>;

/// One line the simulator runs itself: a command, or the line of a setting of its own (which
/// the console holds), each with the usage that decides its arguments.
struct SimCommand {
  using Kind = CommandDefinition::Kind;

  std::string name;  ///< what the user types
  Usage arguments;   ///< the arguments it takes
  std::string help;  ///< what it does, or for a setting what it holds
  CommandRun run;
  Kind kind = Kind::Command;

  /// "sim_tick [N]": the command with its arguments.
  std::string synopsis() const {
    const std::string usage = arguments.text();
    return name + (usage.empty() ? "" : " ") + usage;
  }
};

}  // namespace tolvek_sim
