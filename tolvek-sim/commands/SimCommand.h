#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tolvek-sim/commands/CommandError.h"
#include "tolvek-sim/commands/Usage.h"

namespace tolvek_sim {

/// The arguments of a simulator command, which fit its usage.
struct Arguments {
  const std::vector<std::string>& words;  ///< the words after the command's name
  std::size_t form;                       ///< which of the usage's forms they fit, from 0

  std::size_t size() const { return words.size(); }
  bool empty() const { return words.empty(); }
  const std::string& operator[](std::size_t i) const { return words[i]; }
};

/// What runs a simulator command, given arguments that fit its usage.
using CommandRun = std::function<CommandResult(const Arguments&)>;

/// One line the simulator runs itself: a command, or the line of a setting of its own (which
/// the console holds), each with the usage that decides its arguments.
struct SimCommand {
  /// Which part of help lists it.
  enum class Kind {
    Command,  ///< a command of the simulator
    Setting,  ///< a setting of the simulator: alone it prints the value, with one sets it
  };

  std::string name;   ///< what the user types
  std::string usage;  ///< the arguments it takes, as Usage reads them
  std::string help;   ///< what it does, or for a setting what it holds
  CommandRun run;
  Kind kind = Kind::Command;
  Usage arguments{usage};  ///< `usage`, read

  /// "sim_tick [N]": the command with its arguments.
  std::string synopsis() const { return name + (usage.empty() ? "" : " ") + usage; }
};

}  // namespace tolvek_sim
