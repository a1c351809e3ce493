// The simulator's commands and its settings' lines by name, in the order help lists them.
#pragma once

#include <deque>
#include <string_view>

#include "tolvek-sim/commands/SimCommand.h"

namespace tolvek_sim {

/// The simulator's lines by name: its commands and its own settings' lines, each added by
/// the group of them it belongs to, in the order help lists them.
class CommandTable {
 public:
  /// Adds `command`, or replaces the one of its name where it stands.
  void add(SimCommand command);
  void remove(std::string_view name);
  /// The one of that name; null for none.
  const SimCommand* find(std::string_view name) const;
  /// Every one, in the order added; each stays in place while others are added.
  const std::deque<SimCommand>& all() const { return commands_; }

 private:
  std::deque<SimCommand> commands_;
};

}  // namespace tolvek_sim
