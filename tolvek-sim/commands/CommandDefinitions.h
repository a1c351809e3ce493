// Every line of the simulator, defined once: the table that the session's commands, help,
// completion, the live page and the manual page are all made from.
#pragma once

#include <string_view>
#include <vector>

#include "tolvek-sim/commands/CommandDefinition.h"

namespace tolvek_sim {

/// The slowest and the fastest clock speeds of a served session, times the game's: what
/// sim_speed takes, and what the live page offers.
inline constexpr double kSlowestSpeed = 0.25;
inline constexpr double kFastestSpeed = 8;

/// Every line of the simulator, in the order help lists them: the commands of the world, the
/// world's settings (one for each row of WorldSettings.h), the view's, the files', the
/// session's, then those a served session adds. Made once, on the first call, from any thread.
const std::vector<CommandDefinition>& commandDefinitions();
/// The definition of that name; null for none.
const CommandDefinition* findCommandDefinition(std::string_view name);
/// True for a command whose one argument is a file's name (sim_svg, sim_replay, source).
bool takesFile(std::string_view name);

/// `text` with its marks replaced from `usage`: {X} by the limits of argument X ("0 to
/// 120"), {X.high} by its greatest, {X.default} by its fallback, {rate} by the ticks a second
/// and {ticks in S s} by the ticks of S seconds. The definitions' help is written so; a mark
/// it does not know stays as it is.
std::string filledHelp(std::string_view text, const Usage& usage);

}  // namespace tolvek_sim
