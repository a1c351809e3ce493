#include "tolvek-sim/app/Run.h"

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

}  // namespace

Run::Run(const Options& options, const AppConsole& console)
    : options_(options), console_(console), out_(console.out), err_(console.err) {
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

int Run::exec() {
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
  if (const OutputFile* log = OutputFile::of(console_.out); log != nullptr && log->failed()) {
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
    if (std::optional<std::string> problem = readTextFile(*options_.script, script_)) {
      tell("cannot read the script \"" + *options_.script + "\": " + *problem);
      return kStatusUsage;
    }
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
  if (const OutputFile* log = OutputFile::of(console_.out); log != nullptr) {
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
    std::string unused;
    if (options_.traceOnly) trace_->keepOnly(*options_.traceOnly, unused);
  }
  if (csvFile_) csv_.emplace(csvFile_->stream());
  return std::nullopt;
}

bool Run::startSession() {
  if (console_.columns) terminalLog_.emplace(console_.out, console_.columns);
  Simulator& simulator = simulator_.emplace(terminalLog_ ? terminalLog_->stream() : console_.out);
  simulator.setTiming(!options_.noTiming);
  simulator.setQuiet(options_.quiet);
  if (console_.errIsTerminal) simulator.setProgressTerminal(&console_.err);
  if (console_.columns) simulator.setColumns(console_.columns);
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
  if (options_.settings) {
    settings_.emplace(*options_.settings, console_.settingsLockWait).load(simulator);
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
      if (!typed) typed = std::make_unique<TypedLines>(console_.in, out_.stream());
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

std::unique_ptr<LineSource> Run::terminalBesidePage() {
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
  // Without line editing the lines come as typed, with no prompt among the log's lines.
  if (!typed) typed = std::make_unique<TypedLines>(console_.in, noPrompt_);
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
  LineSource* const terminal = setup.terminal.get();
  std::string error;
  std::unique_ptr<LiveSession> live = LiveSession::start(simulator, std::move(setup), error);
  if (!live) {
    simulator.reportError("--serve: " + error);
    return;
  }
  if (options_.serveAddress) {
    tell("warning: serving on " + live->listening().address +
         ", which other machines may reach: whoever has the address with its token can "
         "drive this session; it answers at " +
         answeredAt(live->listening()));
  }
  // The log's lines come while a line is typed: they go above it.
  if (terminalLog_) terminalLog_->setTyping(terminal);
  const auto greet = [&] {
    out_.stream() << "open " << live->address() << '\n';
    out_.stream().flush();
  };
  if (terminal != nullptr) {
    terminal->showAbove(greet);
    simulator.say() << welcome(simulator.host()) << '\n';
  } else {
    greet();
  }
  const std::int64_t before = simulator.errors();
  simulator.run(*live);
  typedErrors_ = simulator.errors() - before;
  live->end();
  if (terminalLog_) terminalLog_->setTyping(nullptr);
}

void Run::tell(std::string_view message) {
  writeLine(err_.stream(), "tolvek-sim: " + std::string(message));
}

std::optional<std::string> Run::failedOutput() {
  if (!out_.stream().flush()) {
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
  if (settings_) settings_->save(simulator);
  simulator.host().unload();
  if (trace_) trace_->flush();
  std::optional<std::string> failure = simulator.outputs().failure();
  for (std::optional<OutputFile>* file : {&traceFile_, &csvFile_}) {
    if (*file && !(*file)->close() && !failure) failure = (*file)->failure();
  }
  // On a terminal the summary is broken at blanks to its width, as the log's lines are.
  std::ostream& summaryOut = terminalLog_ ? terminalLog_->stream() : out_.stream();
  summaryOut << simulator.summary() << '\n';
  summaryOut.flush();
  if (!failure) failure = failedOutput();
  if (failure) {
    tell(*failure);
    return kStatusOutputFailed;
  }
  return simulator.errors() == typedErrors_ ? kStatusFine : kStatusLineFailed;
}

}  // namespace tolvek_sim
