// The manual page's CONSOLE section: the simulator's commands and the world's settings, from
// their one definition.
#pragma once

#include <string>

namespace tolvek_sim {

/// ".SH CONSOLE" and what follows it, in roff: what a console line may be, then each setting
/// of the world with its argument, limits, unit and default, and each command of the
/// simulator with its usage and help (those of a served session said so), in the order help
/// lists them (CommandDefinitions.h).
std::string consoleSection();

}  // namespace tolvek_sim
