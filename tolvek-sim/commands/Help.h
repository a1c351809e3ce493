// help in all its forms: every name by group, one entry, the entries that mention a word, and
// every entry, from the plug-in's registrations and the simulator's table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testhost/Console.h"
#include "tolvek-sim/commands/CommandTable.h"
#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

/// What help tells of, as the session holds it while help runs.
struct HelpSources {
  const testhost::Console& console;  ///< the plug-in's settings and commands
  const CommandTable& commands;      ///< the simulator's lines, the world's settings among them
  const BallPhysics& physics;        ///< the world's settings as they stand
  std::size_t width;                 ///< the columns help is wrapped to
};

/// What help with the words `words` after it shows: with none every name by group, with
/// "all" every entry, with a name its entry, with another word the entries that mention it;
/// nothing when no name is that word and none mentions it.
std::optional<std::string> helpText(const HelpSources& sources,
                                    const std::vector<std::string>& words);

}  // namespace tolvek_sim
