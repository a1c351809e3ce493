// One run of tolvek-sim from its options, from the files checked first to the summary at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/Trace.h"
#include "tolvek-sim/app/App.h"
#include "tolvek-sim/app/Options.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/lines/OutputQueue.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/session/FileClashes.h"
#include "tolvek-sim/settings/SettingsFile.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

class Simulator;

/// One run of tolvek-sim from its options: the files it reads and writes checked before
/// anything runs, the outputs opened, the session with the plug-in loaded and the saved
/// settings restored, its lines run, and at the end the pictures and pages written, the
/// settings saved and the summary logged, however the lines ended.
class Run {
 public:
  Run(const Options& options, const AppConsole& console);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  /// Runs it all; the exit status.
  int exec();

 private:
  /// Where the lines come from.
  enum class Lines {
    Demo,   ///< the built-in demo
    File,   ///< the SCRIPT file
    Piped,  ///< standard input, which no person types
    Typed,  ///< a person at the terminal
    None,   ///< none: --serve without a SCRIPT, whose lines come from the page
  };

  /// Reads the script and checks the run's files; a status to end with when they will not do.
  std::optional<int> prepare();
  /// Takes the files the run reads and writes itself into files_, those of the lines aside,
  /// standard input as the script and the log on standard output among them; the first
  /// reason one cannot be used.
  std::optional<std::string> claimOwnFiles();
  /// Opens the trace and the table; a status to end with when one cannot be written.
  std::optional<int> openOutputs();
  /// Makes the session and loads the plug-in and the settings; false when the plug-in would
  /// not load.
  bool startSession();
  std::unique_ptr<LineSource> lineSource();
  /// Runs the SCRIPT if one was given, then serves the session live until it ends.
  void serve();
  /// The terminal's console beside a live session, or null when no person types.
  std::shared_ptr<LineSource> terminalBesidePage();
  /// Writes the outputs of the end, saves the settings, unloads, closes and sums up.
  int finish();
  /// True when the log's reader went away with the stop that ended the session
  /// (AppConsole::logEndedWithTheStop): its broken pipe is no failure then.
  bool logEndedWithTheStop() const;
  /// The first output that failed: the log, the trace or the table; not the log when its
  /// reader went away with the stop that ended the session.
  std::optional<std::string> failedOutput();
  /// Writes "tolvek-sim: " and `message` to standard error, as one line.
  void tell(std::string_view message);

  const Options& options_;
  /// The streams as given: the session's log and the progress of long runs write to them
  /// (each escaping its lines itself), and their descriptors are the run's files.
  const AppConsole& console_;
  /// Standard output's queue, when `console_.out` is its kept stream: the session's log
  /// goes through its log stream, and it is drained at the end.
  OutputQueue* queue_;
  ShownLines out_;  ///< the log's lines the run writes itself, never dropped
  ShownLines err_;  ///< standard error's lines
  Lines lines_;
  std::string script_;              ///< the text of the demo or the SCRIPT file
  std::istringstream scriptLines_;  ///< `script_`, read a line at a time
  std::optional<std::filesystem::path> picture_;
  std::optional<std::filesystem::path> replay_;
  FileClashes files_;  ///< the run's own files, until the session holds them
  std::optional<OutputFile> traceFile_;
  std::optional<OutputFile> csvFile_;
  std::optional<testhost::Trace> trace_;
  std::optional<WorldCsv> csv_;
  std::ostream noPrompt_{nullptr};        ///< swallows the prompt of typed lines beside a page
  std::unique_ptr<Simulator> simulator_;  ///< the session, once started
  std::optional<SettingsFile> settings_;
  /// The errors of lines a person typed or a page sent, each answered where it was asked:
  /// they leave the exit status as it is, as a REPL's do.
  std::int64_t typedErrors_ = 0;
};

}  // namespace tolvek_sim
