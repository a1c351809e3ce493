// The one definition of a line of the simulator: its name, its arguments with their kinds,
// units and limits, whether it is a command or a setting, and its help.
#pragma once

#include <string>

#include "tolvek-sim/commands/Usage.h"

namespace tolvek_sim {

/// One line the simulator runs itself, defined once (CommandDefinitions.h): what checks its
/// arguments, help, Tab's choices, the manual page and the checks before a run are made from.
struct CommandDefinition {
  /// Which part of help lists it.
  enum class Kind {
    Command,  ///< a command of the simulator
    Setting,  ///< a setting of the simulator: alone it prints the value, with one sets it
  };

  std::string name;  ///< what the user types
  Usage usage;       ///< the arguments it takes
  std::string help;  ///< what it does, or for a setting what it holds
  Kind kind = Kind::Command;
  bool served = false;  ///< a command of a served session alone (--serve), which adds it
};

}  // namespace tolvek_sim
