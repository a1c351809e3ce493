#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tolvek_sim {

/// Runs tolvek-sim with its command-line arguments (the program's name left out). The log
/// goes to `out`, problems with the command line to `err`; a SCRIPT of "-" reads `in`, with
/// a prompt when `interactive`. Returns the exit status: 0 when every line was understood,
/// 1 when some line was not, 2 when the plug-in could not be loaded or the command line is
/// wrong.
int runApp(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, bool interactive);

}  // namespace tolvek_sim
