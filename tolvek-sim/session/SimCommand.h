#pragma once

#include <string>
#include <string_view>

#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

/// One of the simulator's own commands.
struct Simulator::SimCommand {
  const char* name;   ///< what the user types
  const char* usage;  ///< the arguments it takes
  const char* help;   ///< what it does
  CommandResult (Simulator::*run)(const Words&);

  /// "sim_tick [N]": the command with its arguments.
  std::string synopsis() const { return std::string(name) + (*usage ? " " : "") + usage; }
  /// Its one argument is a file name.
  bool takesFile() const { return std::string_view(usage) == "FILE"; }
};

}  // namespace tolvek_sim
