// tolvek-sim as a function of its words and console: its exit statuses, what it reads and writes.
#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/loader/LoadProbe.h"
#include "tolvek-sim/app/ExitStatus.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/platform/BoundedWait.h"

namespace tolvek_sim {

/// How long the end of a run waits for standard output to take what is queued, once a stop
/// was asked for or in a session in real time: a reader that takes nothing keeps it no longer.
inline constexpr std::chrono::milliseconds kStandardOutputPatience{1000};

/// What tolvek-sim reads and writes, and which of it is a terminal.
struct AppConsole {
  std::istream& in;  ///< standard input, read for a SCRIPT of "-"
  /// The log. When it is the kept stream of standard output's queue (OutputQueue), the
  /// session's log goes through the queue's log stream, the log's lines go above a line
  /// being typed beside a live page, and the run drains the queue at its end; when it is
  /// an OutputFile's stream, a failure to write it gives its reason.
  std::ostream& out;
  std::ostream& err;           ///< command-line problems, warnings, the progress of long runs
  bool inIsTerminal = false;   ///< a person types the lines of standard input
  bool errIsTerminal = false;  ///< `err` shows the progress of long runs
  /// Makes the line editor that reads typed lines for the session, completing the names
  /// that its first argument gives and the words after a name that its second gives (both
  /// asked from the thread that reads the lines); without one, or when it gives none, typed
  /// lines are read from `in` after a prompt on `out`.
  std::function<std::unique_ptr<LineSource>(
      std::function<std::vector<std::string>()>,
      std::function<std::vector<std::string>(std::string_view)>)>
      lineEditor;
  /// The width of the terminal `out` shows, in columns, asked whenever help is shown; none,
  /// or 0, when `out` is no terminal.
  std::function<std::size_t()> columns;
  /// The longest wait for another run's lock on the settings file; tests shorten it.
  std::chrono::milliseconds settingsLockWait = kLongestWait;
  /// How long the child that loads the plug-in first stays after unloading it, for a thread
  /// the plug-in left running to crash there (testhost::LoadProbe::unloadedStay); tests that
  /// are not about that shorten it.
  std::chrono::milliseconds probeUnloadedStay = testhost::kUnloadedStay;
  /// `out` is a terminal, the one typed at when `inIsTerminal`: a prompt written there is
  /// in sight, so that Ctrl-C at the console comes back to it (LineSource::prompted), and
  /// the progress of long runs shares it with the log.
  bool outIsTerminal = false;
  /// Set to true when the log's reader went away with the stop that ended the session: a
  /// Ctrl-C or a SIGHUP from the terminal reaches every program of its pipeline, tee's in
  /// `tolvek-sim --serve | tee log` too, so that the log's broken pipe after it is no
  /// failure of the run, and its main has none to tell. Null tells nobody.
  bool* logEndedWithTheStop = nullptr;
};

/// Runs tolvek-sim with its command-line arguments (the program's name left out). Files
/// that clash or cannot be used (FileClashes) are refused before anything runs; an output that
/// fails ends the run, with its reason on `err`. Returns the exit status, one of those above.
int runApp(const std::vector<std::string>& args, const AppConsole& console);

}  // namespace tolvek_sim
