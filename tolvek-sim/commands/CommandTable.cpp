// The table's commands kept in the order added, one of a name replaced where it stands.
#include "tolvek-sim/commands/CommandTable.h"

#include <algorithm>
#include <utility>

namespace tolvek_sim {

void CommandTable::add(SimCommand command) {
  for (SimCommand& known : commands_) {
    if (known.name == command.name) {
      known = std::move(command);
      return;
    }
  }
  commands_.push_back(std::move(command));
}

void CommandTable::remove(std::string_view name) {
  std::erase_if(commands_, [&](const SimCommand& command) { return name == command.name; });
}

const SimCommand* CommandTable::find(std::string_view name) const {
  const auto found = std::find_if(commands_.begin(), commands_.end(),
                                  [&](const SimCommand& command) { return name == command.name; });
  return found == commands_.end() ? nullptr : &*found;
}

}  // namespace tolvek_sim
