#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tolvek-sim/LineSource.h"

namespace tolvek_sim {

class Simulator;

/// What tolvek-sim reads and writes, and which of it is a terminal.
struct AppConsole {
  std::istream& in;            ///< standard input, read for a SCRIPT of "-"
  std::ostream& out;           ///< the log
  std::ostream& err;           ///< command-line problems, warnings, the progress of long runs
  bool inIsTerminal = false;   ///< a person types the lines of standard input
  bool errIsTerminal = false;  ///< `err` shows the progress of long runs
  /// Makes the line editor that reads typed lines for the session; without one, or when it
  /// gives none, typed lines are read from `in` after a prompt on `out`.
  std::function<std::unique_ptr<LineSource>(const Simulator&)> lineEditor;
};

/// Runs tolvek-sim with its command-line arguments (the program's name left out). Returns
/// the exit status: 0 when every line was understood, 1 when some line was not or a
/// signal stopped the run, 2 when the plug-in could not be loaded or the command line is
/// wrong.
int runApp(const std::vector<std::string>& args, const AppConsole& console);

}  // namespace tolvek_sim
