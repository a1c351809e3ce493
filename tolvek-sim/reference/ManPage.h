// tolvek-sim's manual page in roff, and where an install puts what it names.
#pragma once

#include <string>

#include "tolvek-sim/app/Options.h"

namespace tolvek_sim {

/// Where an install puts what the manual page names, from the install's prefix.
struct InstalledFolders {
  std::string plugin;    ///< "lib/tolvek"
  std::string examples;  ///< "share/doc/tolvek/examples"
  std::string docs;      ///< "share/doc/tolvek", the README's
};

/// tolvek-sim's manual page, tolvek-sim(1), in roff: NAME, SYNOPSIS, DESCRIPTION and OPTIONS
/// from `facts`, CONSOLE from the definitions of the simulator's lines (consoleSection()),
/// EXIT STATUS from `facts`, then FILES, EXAMPLES and SEE ALSO. It holds no date, so that
/// the same sources give the same page.
std::string manPage(const CommandLineFacts& facts, const InstalledFolders& folders);

}  // namespace tolvek_sim
