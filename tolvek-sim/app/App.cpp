#include "tolvek-sim/app/App.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "testhost/DynamicLibrary.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/app/Demo.h"
#include "tolvek-sim/app/Options.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/console/StreamLines.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/platform/InputFile.h"
#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/platform/RunFiles.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/settings/SettingsFile.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/NearestNames.h"

namespace tolvek_sim {

namespace {

/// Starts writing `path`, the `what`, into `file`, straight to it, when a path is given.
/// False, with the reason on `err`, when it cannot be written there.
bool startOutput(const std::optional<std::filesystem::path>& path, const char* what,
                 std::optional<OutputFile>& file, std::ostream& err) {
  if (!path) return true;
  file.emplace(*path, what);
  if (!file->failed()) return true;
  err << "tolvek-sim: " << file->failure() << '\n';
  return false;
}

/// Reads a script file whole; false with `error` set when it cannot.
bool readScript(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) {
    error = "it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = std::filesystem::exists(path, status) ? "it cannot be opened" : "there is no such file";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = "it cannot be read";
    return false;
  }
  return true;
}

/// What each line of a script that writes a file (sim_svg, sim_replay) writes, to be checked
/// before the script runs.
std::vector<RunFile> scriptOutputs(const std::string& script) {
  std::vector<RunFile> outputs;
  std::istringstream lines(script);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const ConsoleLine parsed = splitConsoleLine(line);
    if (parsed.words.size() != 2 || !Simulator::takesFile(parsed.words[0])) continue;
    const char* what = parsed.words[0] == "sim_svg" ? "the picture" : "the replay page";
    outputs.push_back(
        {std::string(what) + " of line " + std::to_string(number), parsed.words[1], true});
  }
  return outputs;
}

/// The plug-in library to load: the one asked for, or the one beside this program.
std::filesystem::path pluginOf(const Options& options) {
  return options.plugin.value_or(testhost::executableDirectory() / "tolvekPlugin");
}

/// --version: this program's version and the plug-in's, from its descriptor.
int printVersions(const Options& options, std::ostream& out, std::ostream& err) {
  out << "tolvek-sim " << kVersion << '\n';
  bool loadFailed = false;
  testhost::Host host([&](const std::string& message) {
    err << "tolvek-sim: " << message << '\n';
    loadFailed = true;
  });
  if (!host.load(pluginOf(options)) || loadFailed) return kStatusUsage;
  const BakkesMod::Plugin::PluginDescriptor& plugin = *host.descriptor();
  out << "plug-in: " << plugin.displayName << ' ' << plugin.versionText << " (" << plugin.className
      << ", API build " << plugin.apiBuild << ")\n";
  return kStatusFine;
}

/// Takes the files a run with `options` reads and writes itself into `files`, those of the
/// lines aside, standard input as the script and the log on standard output among them; the
/// first reason one cannot be used.
std::optional<std::string> claimOwnFiles(const Options& options,
                                         const std::optional<std::filesystem::path>& picture,
                                         const std::optional<std::filesystem::path>& replay,
                                         std::istream& in, std::ostream& log, RunFiles& files) {
  std::vector<RunFile> own{{"the plug-in", testhost::libraryFile(pluginOf(options)), false}};
  if (options.script && *options.script != "-") {
    own.push_back({"the script", *options.script, false});
  }
  const auto add = [&](const std::optional<std::filesystem::path>& path, const char* what) {
    if (path) own.push_back({what, *path, true});
  };
  add(options.trace, "the trace");
  add(options.csv, "the table");
  add(picture, "the picture");
  add(replay, "the replay page");
  add(options.plot, "the plots");
  if (options.settings) own.push_back({"the settings file", *options.settings, true, true});
  const InputFile* script = InputFile::of(in);
  if (options.script == "-" && script != nullptr) {
    if (auto problem =
            files.claimOpen(script->descriptor(), "the script on standard input", false)) {
      return problem;
    }
  }
  if (const OutputFile* out = OutputFile::of(log); out != nullptr && out->descriptor() >= 0) {
    if (auto problem = files.claimOpen(out->descriptor(), "the log on standard output", true)) {
      return problem;
    }
  }
  for (const RunFile& file : own) {
    if (std::optional<std::string> problem = files.claim(file)) return problem;
  }
  return std::nullopt;
}

/// The line that greets a person at the console.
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
  return text + ". Type help for help; exit or " + kEndOfInput + " leaves.";
}

}  // namespace

int runApp(const std::vector<std::string>& args, const AppConsole& console) {
  std::ostream& out = console.out;
  std::ostream& err = console.err;
  std::string error;
  const std::optional<Options> options = parseOptions(args, error);
  if (!options) {
    err << "tolvek-sim: " << error << "\ntry 'tolvek-sim --help'\n";
    return kStatusUsage;
  }
  if (options->help) {
    out << helpText();
    return kStatusFine;
  }
  if (options->version) return printVersions(*options, out, err);
  // A log that cannot be written from the start (standard output closed) loses everything.
  if (const OutputFile* log = OutputFile::of(out); log != nullptr && log->failed()) {
    err << "tolvek-sim: " << log->failure() << '\n';
    return kStatusOutputFailed;
  }
  if (options->traceOnly && !options->trace) {
    err << "tolvek-sim: --trace-only chooses records of the trace, and needs --trace\n";
    return kStatusUsage;
  }
  // Checked before the trace's file is opened, which empties it.
  if (std::ostringstream unused;
      options->traceOnly && !testhost::Trace(unused).keepOnly(*options->traceOnly, error)) {
    err << "tolvek-sim: --trace-only: " << error << '\n';
    return kStatusUsage;
  }

  const bool scriptFile = options->script && *options->script != "-";
  std::istringstream script(kDemoScript);
  const bool typed = options->script == "-" && console.inIsTerminal;
  if (scriptFile) {
    std::string text;
    if (!readScript(*options->script, text, error)) {
      err << "tolvek-sim: cannot read the script \"" << *options->script << "\": " << error << '\n';
      return kStatusUsage;
    }
    script.str(text);
  }

  const std::optional<std::filesystem::path> picture =
      options->svg
          ? options->svg
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoPicture)));
  const std::optional<std::filesystem::path> replay =
      options->replay
          ? options->replay
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoReplay)));
  RunFiles files;
  std::optional<std::string> problem =
      claimOwnFiles(*options, picture, replay, console.in, out, files);
  if (!problem && (!options->script || scriptFile)) {
    for (const RunFile& output : scriptOutputs(script.str())) {
      if ((problem = files.check(output))) break;
    }
  }
  if (problem) {
    err << "tolvek-sim: " << *problem << '\n';
    return kStatusUsage;
  }

  std::optional<OutputFile> traceFile;
  std::optional<OutputFile> csvFile;
  if (!startOutput(options->trace, "the trace", traceFile, err) ||
      !startOutput(options->csv, "the table", csvFile, err)) {
    return kStatusUsage;
  }
  std::optional<testhost::Trace> trace;
  if (traceFile) {
    trace.emplace(traceFile->stream());
    if (options->traceOnly) trace->keepOnly(*options->traceOnly, error);
  }
  std::optional<WorldCsv> csv;
  if (csvFile) csv.emplace(csvFile->stream());

  Simulator simulator(out);
  simulator.setTiming(!options->noTiming);
  simulator.setQuiet(options->quiet);
  if (console.errIsTerminal) simulator.setProgressTerminal(&err);
  if (trace) simulator.setTrace(&*trace);
  if (csv) simulator.setCsv(&*csv);
  simulator.setRunFiles(std::move(files));
  const auto failedOutput = [&]() -> std::optional<std::string> {
    if (!out.flush()) {
      const OutputFile* log = OutputFile::of(out);
      return log != nullptr ? log->failure() : "cannot write the log";
    }
    for (const std::optional<OutputFile>* file : {&traceFile, &csvFile}) {
      if (*file && (*file)->failed()) return (*file)->failure();
    }
    return std::nullopt;
  };
  simulator.setOutputCheck(failedOutput);
  if (!simulator.load(pluginOf(*options))) return kStatusUsage;

  std::optional<SettingsFile> settings;
  if (options->settings) {
    settings.emplace(*options->settings);
    settings->load(simulator);
  }
  std::unique_ptr<LineSource> lines;
  if (typed) {
    if (console.lineEditor) lines = console.lineEditor(simulator);
    if (!lines) lines = std::make_unique<TypedLines>(console.in, out);
    simulator.say() << welcome(simulator.host()) << '\n';
  } else if (scriptFile) {
    lines = std::make_unique<ScriptLines>(script, *options->script);
  } else if (options->script) {
    lines = std::make_unique<ScriptLines>(console.in, "<stdin>");
  } else {
    lines = std::make_unique<ScriptLines>(script, kDemoName);
  }
  if (!simulator.ended()) simulator.run(*lines);
  lines.reset();

  // A run that an output failure ended writes no more outputs.
  const bool outputsFine = !simulator.outputFailure();
  using Output = Simulator::Output;
  if (outputsFine && picture) simulator.writeOutput(Output::Picture, *picture);
  if (outputsFine && replay && !simulator.outputFailure()) {
    simulator.writeOutput(Output::ReplayPage, *replay);
  }
  if (outputsFine && options->plot && !simulator.outputFailure()) {
    simulator.writeOutput(Output::Plots, *options->plot);
  }
  if (settings) settings->save(simulator);
  simulator.host().unload();
  if (trace) trace->flush();
  std::optional<std::string> failure = simulator.outputFailure();
  for (std::optional<OutputFile>* file : {&traceFile, &csvFile}) {
    if (*file && !(*file)->close() && !failure) failure = (*file)->failure();
  }
  out << simulator.summary() << '\n';
  if (!failure) failure = failedOutput();
  if (failure) {
    err << "tolvek-sim: " << *failure << '\n';
    return kStatusOutputFailed;
  }
  return simulator.errors() == 0 ? kStatusFine : kStatusLineFailed;
}

}  // namespace tolvek_sim
