// A bash script that completes tolvek-sim's command line: its options, files and fixed values.
#pragma once

#include <string>

#include "tolvek-sim/app/Options.h"

namespace tolvek_sim {

/// A bash script that completes tolvek-sim's command line from `facts`: the options, the
/// files that options and the SCRIPT name, and each word of an option whose values are
/// fixed, after a comma too (--trace-only SetVelocity,Dr).
std::string bashCompletion(const CommandLineFacts& facts);

}  // namespace tolvek_sim
