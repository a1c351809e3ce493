// The check of a word typed as a command's argument, by the argument's kind and limits, and
// the error that names what was typed and what the argument takes.
#pragma once

#include <cstddef>
#include <string>

#include "tolvek-sim/commands/Argument.h"
#include "tolvek-sim/commands/CommandError.h"

namespace tolvek_sim {

/// A limit as a person reads it: a whole number in full, 1000000 rather than 1e+06.
std::string limitText(double limit);
/// "0 to 120": the limits of a numeric argument, as its refusal and help name them.
std::string rangeText(const Argument& argument);

/// Reads `word`, typed as argument `position` (from 1) of a command, as `argument` takes it,
/// into `value`: a number within the limits for the numeric kinds (a Time's seconds as the
/// ticks nearest to them), and nothing to read for the others, whose words the usage has
/// checked. The error names the argument, what was typed and what it takes.
CommandResult readArgument(const Argument& argument, std::size_t position, const std::string& word,
                           ArgumentValue& value);

}  // namespace tolvek_sim
