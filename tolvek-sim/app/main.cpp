// The program's entry: standard input and output opened, terminals told apart, then the run.
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "testhost/Host.h"
#include "testhost/loader/LoadProbe.h"
#include "tolvek-sim/app/App.h"
#include "tolvek-sim/lines/OutputQueue.h"
#include "tolvek-sim/live/TerminalReader.h"
#include "tolvek-sim/platform/InputFile.h"
#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/ShownLines.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

/// The width of the terminal standard output shows, in columns; 0 when it is none.
std::size_t terminalColumns() {
#if defined(_WIN32)
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
#endif
}

}  // namespace

#if TOLVEK_LINE_EDITING
#include "tolvek-sim/lines/EditedLines.h"
#include "tolvek-sim/session/LineNames.h"
#endif

namespace {

#if defined(_WIN32)
/// True when `descriptor` is a console: _isatty holds for every character device, the
/// empty device NUL among them, which a console's mode tells apart.
bool isTerminal(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}
#else
bool isTerminal(int descriptor) { return isatty(descriptor) != 0; }
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // This program started again to load a plug-in first, for the run that started it.
  if (argc > 1 && std::string(argv[1]) == testhost::kProbeOption) {
    testhost::runProbeChild(&testhost::Host::trialLoad);
    tolvek_sim::writeLine(std::cerr, std::string("tolvek-sim: ") + testhost::kProbeOption +
                                         " is tolvek-sim's own: it starts itself with it to "
                                         "load a plug-in first, and it is not for use by hand");
    return tolvek_sim::kStatusUsage;
  }
#endif
  tolvek_sim::installStopHandlers();
  const bool outputOpen = tolvek_sim::OutputFile::reserveStandardDescriptors();
  // The log goes straight to standard output's descriptor, so that a failed write gives
  // its reason, from a writer thread of its own, so that a reader that stops reading holds
  // up that thread alone.
  tolvek_sim::OutputFile log(1, "the log to standard output");
  if (!outputOpen) log.fail(EBADF);
  const bool outIsTerminal = isTerminal(1);
  tolvek_sim::OutputQueue output(log.stream(),
                                 outIsTerminal ? terminalColumns : std::function<std::size_t()>());
  // Standard input is read with each read's failure and every stop seen, as std::cin would not.
  tolvek_sim::InputFile input(0, "standard input");
  const std::vector<std::string> args(argv + 1, argv + argc);
  tolvek_sim::AppConsole console{
      input.stream(), output.kept(), std::cerr, isTerminal(0), isTerminal(2), {}, {}};
  console.outIsTerminal = outIsTerminal;
  if (outIsTerminal) console.columns = terminalColumns;
#if TOLVEK_LINE_EDITING
  // libedit draws the line being typed on standard output, so it edits only when that is
  // the terminal too.
  if (outIsTerminal) {
    console.lineEditor = [](std::function<std::vector<std::string>()> names,
                            std::function<std::vector<std::string>(std::string_view)> choices) {
      return tolvek_sim::makeLineEditor(
          {std::move(names), &tolvek_sim::LineNames::takesFile, std::move(choices)}, std::cerr);
    };
  }
#endif
  bool logEndedWithTheStop = false;
  console.logEndedWithTheStop = &logEndedWithTheStop;
  const int status = tolvek_sim::runApp(args, console);
  // A writer still waiting for a reader that takes nothing, or a terminal's reader held up
  // beside it, may never end: the program ends without them, all else written and closed.
  if (!output.finish(tolvek_sim::kStandardOutputPatience) ||
      tolvek_sim::TerminalReader::leftRunning()) {
    std::cerr.flush();
    std::_Exit(status);
  }
  // A run that ended early (a plug-in that would not load) leaves its log here to write out.
  if (!log.close() && status != tolvek_sim::kStatusOutputFailed && !logEndedWithTheStop) {
    tolvek_sim::writeLine(std::cerr, "tolvek-sim: " + log.failure());
    return tolvek_sim::kStatusOutputFailed;
  }
  return status;
}
