// A run step by step: files checked, outputs opened, the session started and served, then finished.
#include "tolvek-sim/app/Run.h"

#include <cerrno>
#include <csignal>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/ChildLoad.h"
#include "tolvek-sim/app/Demo.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/live/LiveSession.h"
#include "tolvek-sim/platform/InputFile.h"
#include "tolvek-sim/platform/ReadTextFile.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/SessionSummary.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

namespace {

/// The file each line of a script that takes one names, to be checked before the script
/// runs: what sim_svg and sim_replay write, and the script that source reads.
std::vector<RunFile> scriptFiles(const std::string& script) {
  std::vector<RunFile> files;
  std::istringstream lines(script);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const ConsoleLine parsed = splitConsoleLine(line);
    const CommandDefinition* command =
        parsed.words.size() == 2 ? findCommandDefinition(parsed.words[0]) : nullptr;
    if (const Argument* file = command ? command->usage.file() : nullptr) {
      files.push_back(
          {file->what + " of line " + std::to_string(number), parsed.words[1], file->written});
    }
  }
  return files;
}

/// The line that greets a person at the console, within 80 columns.
std::string welcome(const testhost::Host& host) {
  std::string text = "tolvek-sim " + std::string(kVersion);
  if (const auto* plugin = host.descriptor()) {
    text += " with " + std::string(plugin->displayName) + ' ' + plugin->versionText;
  }
#if defined(_WIN32)
  constexpr const char* kEndOfInput = "Ctrl-Z";
#else
  constexpr const char* kEndOfInput = "Ctrl-D";
#endif
  return text + ": type help, or exit (" + kEndOfInput + ") to leave";
}

/// Lines of a line editor, which draws its prompt on the terminal itself, read once the log
/// that standard output's writer shows there is written out: on the session's thread at the
/// console, on the reader's beside a page.
class AfterTheLog final : public LineSource {
 public:
  AfterTheLog(std::unique_ptr<LineSource> lines, OutputQueue& queue)
      : lines_(std::move(lines)), queue_(queue) {}

  std::optional<std::string> next() override {
    queue_.waitWritten();
    return lines_->next();
  }
  bool typed() const override { return lines_->typed(); }
  bool prompted() const override { return lines_->prompted(); }
  const std::string& name() const override { return lines_->name(); }
  std::optional<std::string> failure() const override { return lines_->failure(); }
  void showAbove(const std::function<void()>& write) override { lines_->showAbove(write); }

 private:
  std::unique_ptr<LineSource> lines_;
  OutputQueue& queue_;
};

}  // namespace

Run::Run(const Options& options, const AppConsole& console)
    : options_(options),
      console_(console),
      queue_(OutputQueue::of(console.out)),
      out_(console.out),
      err_(console.err) {
  if (options.demo) {
    lines_ = Lines::Demo;
  } else if (options.script && *options.script != "-") {
    lines_ = Lines::File;
  } else if (options.serve && !options.script) {
    lines_ = Lines::None;
  } else {
    lines_ = console.inIsTerminal && !options.serve ? Lines::Typed : Lines::Piped;
  }
  picture_ = options.svg;
  replay_ = options.replay;
  if (lines_ == Lines::Demo) {
    if (!picture_) picture_ = kDemoPicture;
    if (!replay_) replay_ = kDemoReplay;
  }
}

Run::~Run() = default;

int Run::exec() {
  // A session in real time never waits for standard output's reader.
  if (queue_ && options_.serve) queue_->setWhenFull(OutputQueue::WhenFull::Drop);
  if (std::optional<int> status = prepare()) return *status;
  if (std::optional<int> status = openOutputs()) return *status;
  if (!startSession()) return kStatusUsage;
  // Without the settings file's lock its settings are unknown, and no line may run on them.
  if (settings_ && settings_->refused()) return kStatusLineFailed;
  if (options_.serve) {
    serve();
    return finish();
  }
  std::unique_ptr<LineSource> lines = lineSource();
  const std::int64_t before = simulator_->errors();
  if (!simulator_->ended()) simulator_->run(*lines);
  if (lines_ == Lines::Typed) typedErrors_ = simulator_->errors() - before;
  return finish();
}

std::optional<int> Run::prepare() {
  // A log that cannot be written from the start (standard output closed) loses everything.
  if (queue_) {
    if (const std::optional<std::string> failure = queue_->failure()) {
      tell(*failure);
      return kStatusOutputFailed;
    }
  } else if (const OutputFile* log = OutputFile::of(console_.out);
             log != nullptr && log->failed()) {
    tell(log->failure());
    return kStatusOutputFailed;
  }
  std::string error;
  if (options_.traceOnly && !options_.trace) {
    tell("--trace-only chooses records of the trace, and needs --trace");
    return kStatusUsage;
  }
  // Checked before the trace's file is opened, which empties it.
  if (std::ostringstream unused;
      options_.traceOnly && !testhost::Trace(unused).keepOnly(*options_.traceOnly, error)) {
    tell("--trace-only: " + error);
    return kStatusUsage;
  }
  if (lines_ == Lines::Demo) script_ = kDemoScript;
  if (lines_ == Lines::File) {
    Expected<std::string> script = readTextFile(*options_.script);
    if (!script) {
      tell("cannot read the script \"" + *options_.script + "\": " + script.reason());
      return kStatusUsage;
    }
    script_ = std::move(*script);
  }
  std::optional<std::string> problem = claimOwnFiles();
  // A line's output may not be one of the run's own files; lines may write one file again,
  // and a script may source itself or the script the run reads.
  for (const RunFile& file : scriptFiles(script_)) {
    if (problem) break;
    problem = files_.check(file);
  }
  if (problem) {
    tell(*problem);
    return kStatusUsage;
  }
  return std::nullopt;
}

std::optional<std::string> Run::claimOwnFiles() {
  std::vector<RunFile> own{
      {"the plug-in", testhost::libraryFile(pluginOf(options_, testhost::executableDirectory())),
       false}};
  if (lines_ == Lines::File) own.push_back({"the script", *options_.script, false});
  const auto add = [&](const std::optional<std::filesystem::path>& path, const char* what) {
    if (path) own.push_back({what, *path, true});
  };
  add(options_.trace, "the trace");
  add(options_.csv, "the table");
  add(picture_, "the picture");
  add(replay_, "the replay page");
  add(options_.plot, "the plots");
  if (options_.settings) own.push_back({"the settings file", *options_.settings, true, true});
  // What is open already counts by what its descriptor is: "> file", /dev/stdout.
  const InputFile* in = InputFile::of(console_.in);
  if ((lines_ == Lines::Piped || lines_ == Lines::Typed) && in != nullptr) {
    if (auto problem = files_.claimOpen(in->descriptor(), "the script on standard input", false)) {
      return problem;
    }
  }
  if (const OutputFile* log = queue_ ? queue_->file() : OutputFile::of(console_.out);
      log != nullptr) {
    if (auto problem = files_.claimOpen(log->descriptor(), "the log on standard output", true)) {
      return problem;
    }
  }
  for (const RunFile& file : own) {
    if (std::optional<std::string> problem = files_.claim(file)) return problem;
  }
  return std::nullopt;
}

std::optional<int> Run::openOutputs() {
  // The tuples hold pointers, so that emplace() fills the members themselves and not copies of
  // them.
  for (auto [path, what, file] : {std::tuple{&options_.trace, "the trace", &traceFile_},
                                  std::tuple{&options_.csv, "the table", &csvFile_}}) {
    if (!*path) continue;
    file->emplace(**path, what);
    if ((*file)->failed()) {
      tell((*file)->failure());
      return kStatusUsage;
    }
  }
  if (traceFile_) {
    trace_.emplace(traceFile_->stream());
    // prepare() has already tried the same choice on a throwaway trace and ended the run if it was
    // wrong, so neither the result nor the message is looked at here.
    std::string unused;
    if (options_.traceOnly) trace_->keepOnly(*options_.traceOnly, unused);
  }
  if (csvFile_) csv_.emplace(csvFile_->stream());
  return std::nullopt;
}

bool Run::startSession() {
  simulator_ = std::make_unique<Simulator>(queue_ ? queue_->log() : console_.out);
  Simulator& simulator = *simulator_;
  simulator.setQuiet(options_.quiet);
  if (console_.errIsTerminal && queue_ && console_.outIsTerminal) {
    // The log reaches the same terminal through standard output's writer: it is written
    // out before the progress is drawn, or the progress waits.
    simulator.terminal().setProgressTerminal(
        &console_.err, [this] { return queue_->drain(std::chrono::milliseconds(0)); });
  } else if (console_.errIsTerminal) {
    simulator.terminal().setProgressTerminal(&console_.err);
  }
  if (console_.columns) simulator.terminal().setColumns(console_.columns);
  if (trace_) simulator.setTrace(&*trace_);
  if (csv_) simulator.setCsv(&*csv_);
  simulator.outputs().setFileClashes(std::move(files_));
  simulator.outputs().setCheck([this] { return failedOutput(); });
  simulator.host().setLoadProbe(childLoadProbe(console_));
  if (!simulator.load(pluginOf(options_, testhost::executableDirectory()), &err_.stream())) {
    if (const std::string hint = missingPluginHint(options_, testhost::executableDirectory());
        !hint.empty())
      tell(hint);
    return false;
  }
  if (queue_) queue_->startWriter();
  if (options_.settings) {
    settings_.emplace(*options_.settings, console_.settingsLockWait).load(simulator.settingsPort());
  }
  return true;
}

std::unique_ptr<LineSource> Run::lineSource() {
  switch (lines_) {
    case Lines::Typed: {
      std::unique_ptr<LineSource> typed;
      if (console_.lineEditor)
        typed = console_.lineEditor(
            [this] { return simulator_->names(); },
            [this](std::string_view name) { return simulator_->choicesOf(name); });
      if (typed && queue_) typed = std::make_unique<AfterTheLog>(std::move(typed), *queue_);
      if (!typed) {
        typed = std::make_unique<TypedLines>(console_.in, out_.stream(), console_.outIsTerminal);
      }
      simulator_->say() << welcome(simulator_->host()) << '\n';
      return typed;
    }
    case Lines::Piped:
      return std::make_unique<ScriptLines>(console_.in, "<stdin>");
    default:
      scriptLines_.str(script_);
      return std::make_unique<ScriptLines>(scriptLines_,
                                           lines_ == Lines::Demo ? kDemoName : *options_.script);
  }
}

std::shared_ptr<LineSource> Run::terminalBesidePage() {
  if (!console_.inIsTerminal || (options_.script && *options_.script == "-")) return nullptr;
  // The reader's thread completes names from a copy: the session's own change on its thread.
  std::vector<std::string> names = simulator_->names();
  std::map<std::string, std::vector<std::string>, std::less<>> choices;
  for (const std::string& name : names) choices[name] = simulator_->choicesOf(name);
  for (const CommandDefinition& command : commandDefinitions()) {
    if (command.served) names.push_back(command.name);
  }
  std::unique_ptr<LineSource> typed;
  if (console_.lineEditor) {
    typed = console_.lineEditor([names] { return names; },
                                [choices](std::string_view name) -> std::vector<std::string> {
                                  const auto found = choices.find(name);
                                  return found != choices.end() ? found->second
                                                                : std::vector<std::string>{};
                                });
  }
  if (typed && queue_) typed = std::make_unique<AfterTheLog>(std::move(typed), *queue_);
  // Without line editing the lines come as typed, with no prompt among the log's lines.
  if (!typed) typed = std::make_unique<TypedLines>(console_.in, noPrompt_, false);
  return typed;
}

void Run::serve() {
  Simulator& simulator = *simulator_;
  if (lines_ != Lines::None) {
    std::unique_ptr<LineSource> script = lineSource();
    simulator.run(*script);
  }
  if (simulator.ended() || simulator.outputs().failure()) return;
  LiveSession::Setup setup;
  if (options_.serveAddress) setup.address = *options_.serveAddress;
  setup.port = options_.portNumber;
  setup.terminal = terminalBesidePage();
  const std::shared_ptr<LineSource> terminal = setup.terminal;
  // The log's lines, and what is still queued of them, go above the line being typed, from
  // before the terminal's reader draws its first prompt.
  if (queue_) queue_->setTyping(terminal);
  std::string error;
  std::unique_ptr<LiveSession> live = LiveSession::start(simulator, std::move(setup), error);
  if (!live) {
    if (queue_) queue_->setTyping(nullptr);
    simulator.log().error("--serve: " + error);
    return;
  }
  if (options_.serveAddress) {
    tell("warning: serving on " + live->listening().address +
         ", which other machines may reach: whoever has the address with its token can "
         "drive this session; it answers at " +
         answeredAt(live->listening()));
  }
  out_.stream() << "open " << live->address() << '\n';
  out_.stream().flush();
  if (terminal != nullptr) simulator.say() << welcome(simulator.host()) << '\n';
  const std::int64_t before = simulator.errors();
  simulator.run(*live);
  typedErrors_ = simulator.errors() - before;
  live->end();
  if (queue_) queue_->setTyping(nullptr);
}

void Run::tell(std::string_view message) {
  writeLine(err_.stream(), "tolvek-sim: " + std::string(message));
}

bool Run::logEndedWithTheStop() const {
  const OutputFile* log = queue_ ? queue_->file() : OutputFile::of(console_.out);
  // The stop still to be seen, when the reader went first.
  const int stop = simulator_ && simulator_->endedBy() != 0 ? simulator_->endedBy() : pendingStop();
#if defined(_WIN32)
  const bool fromTheTerminal = stop == SIGINT;
#else
  const bool fromTheTerminal = stop == SIGINT || stop == SIGHUP;
#endif
  return fromTheTerminal && log != nullptr && log->error() == EPIPE;
}

std::optional<std::string> Run::failedOutput() {
  if (!out_.stream().flush() && !logEndedWithTheStop()) {
    if (queue_) {
      if (std::optional<std::string> failure = queue_->failure()) return failure;
    }
    const OutputFile* log = OutputFile::of(console_.out);
    return log != nullptr ? log->failure() : "cannot write the log";
  }
  for (const std::optional<OutputFile>* file : {&traceFile_, &csvFile_}) {
    if (*file && (*file)->failed()) return (*file)->failure();
  }
  return std::nullopt;
}

int Run::finish() {
  Simulator& simulator = *simulator_;
  using Output = SessionOutputs::Output;
  // A run that an output failure ended writes no more outputs.
  using Path = const std::optional<std::filesystem::path>*;
  for (auto [path, output] : {std::pair<Path, Output>{&picture_, Output::Picture},
                              std::pair<Path, Output>{&replay_, Output::ReplayPage},
                              std::pair<Path, Output>{&options_.plot, Output::Plots}}) {
    if (*path && !simulator.outputs().failure()) simulator.outputs().write(output, **path);
  }
  if (settings_) settings_->save(simulator.settingsPort());
  simulator.host().unload();
  if (trace_) trace_->flush();
  std::optional<std::string> failure = simulator.outputs().failure();
  for (std::optional<OutputFile>* file : {&traceFile_, &csvFile_}) {
    if (*file && !(*file)->close() && !failure) failure = (*file)->failure();
  }
  out_.stream() << sessionSummary(simulator, !options_.noTiming) << '\n';
  out_.stream().flush();
  // Standard output takes what is queued, or once a stop is asked for (and in a session in
  // real time) is given a while for it; a write that failed meanwhile ends the run too.
  if (queue_) queue_->drain(kStandardOutputPatience);
  if (!failure) failure = failedOutput();
  if (console_.logEndedWithTheStop && logEndedWithTheStop()) *console_.logEndedWithTheStop = true;
  if (failure) {
    tell(*failure);
    return kStatusOutputFailed;
  }
  return simulator.errors() == typedErrors_ ? kStatusFine : kStatusLineFailed;
}

}  // namespace tolvek_sim
