#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tolvek-sim/session/CommandError.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/session/Usage.h"

namespace tolvek_sim {

/// The arguments of a simulator command, which fit its usage.
struct Arguments {
  const std::vector<std::string>& words;  ///< the words after the command's name
  std::size_t form;                       ///< which of the usage's forms they fit, from 0

  std::size_t size() const { return words.size(); }
  bool empty() const { return words.empty(); }
  const std::string& operator[](std::size_t i) const { return words[i]; }
};

/// One of the simulator's own commands, or one that a part above the session added.
struct SimCommand {
  const char* name;   ///< what the user types
  const char* usage;  ///< the arguments it takes, as Usage reads them
  const char* help;   ///< what it does
  CommandResult (Simulator::*run)(const Arguments&);       ///< the simulator's own; or null
  Usage arguments{usage};                                  ///< `usage`, read
  std::function<CommandResult(const Arguments&)> added{};  ///< what runs an added command

  /// "sim_tick [N]": the command with its arguments.
  std::string synopsis() const { return std::string(name) + (*usage ? " " : "") + usage; }
};

}  // namespace tolvek_sim
