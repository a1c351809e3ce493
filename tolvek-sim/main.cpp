#include <iostream>
#include <string>
#include <vector>

#include "tolvek-sim/App.h"
#include "tolvek-sim/StopSignals.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#if TOLVEK_LINE_EDITING
#include "tolvek-sim/EditedLines.h"
#endif

int main(int argc, char** argv) {
  tolvek_sim::installStopHandlers();
  const std::vector<std::string> args(argv + 1, argv + argc);
  tolvek_sim::AppConsole console{std::cin,       std::cout,      std::cerr,
                                 isatty(0) != 0, isatty(2) != 0, {}};
#if TOLVEK_LINE_EDITING
  // libedit draws the line being typed on standard output, so it edits only when that is
  // the terminal too.
  if (isatty(1)) {
    console.lineEditor = [](const tolvek_sim::Simulator& simulator) {
      return tolvek_sim::makeLineEditor(simulator, std::cerr);
    };
  }
#endif
  return tolvek_sim::runApp(args, console);
}
