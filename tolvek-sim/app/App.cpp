#include "tolvek-sim/app/App.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "testhost/DynamicLibrary.h"
#include "testhost/Host.h"
#include "testhost/NumberText.h"
#include "testhost/Trace.h"
#include "tolvek-sim/app/Demo.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/console/StreamLines.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/platform/FileClash.h"
#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/settings/SettingsFile.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/NearestNames.h"

namespace tolvek_sim {

namespace {

constexpr const char* kUsage =
    "usage: tolvek-sim [options] [SCRIPT]\n"
    "\n"
    "Runs the tolvek plug-in in a simulated free-play session. SCRIPT is a file of console\n"
    "lines, or - for standard input (a console with line editing on a terminal); without\n"
    "one, the built-in demo (examples/demo.txt) runs and writes tolvek-sim.svg and\n"
    "tolvek-sim.html.\n"
    "\n"
    "options:\n"
    "  --plugin PATH    the plug-in library, its extension optional (default: the\n"
    "                   tolvekPlugin library beside this program)\n"
    "  --trace FILE     writes every call the plug-in makes to the host, as JSON lines\n"
    "  --trace-only OPS keeps only the trace's records of these calls and events, a comma\n"
    "                   list such as SetVelocity,DrawLine,line\n"
    "  --svg FILE       draws a frame at the end and writes its picture\n"
    "  --replay FILE    writes a page that plays the session, with plots, at the end\n"
    "  --plot FILE      writes the plots of the session as SVG at the end\n"
    "  --csv FILE       writes the world, a row each tick, as comma-separated values\n"
    "  --settings FILE  restores the settings from FILE after loading; at exit, edits it\n"
    "                   to hold the values that changed\n"
    "  --no-timing      leaves ticks per second out of the summary, so that the logs of\n"
    "                   the same script are the same\n"
    "  --quiet          logs only the errors and the summary\n"
    "  --version        prints the versions of tolvek-sim and of the plug-in\n"
    "  --help           prints this text\n"
    "\n"
    "A console line is a setting (alone it prints the value, with words it sets it), a\n"
    "command of the plug-in, or a simulator command: help lists them all. Ctrl-C stops a\n"
    "long sim_tick; in a script it ends the run.\n"
    "\n"
    "Every file the run reads or writes must be its own: the script, the plug-in, each\n"
    "output above, the settings file and what each sim_svg and sim_replay writes.\n"
    "\n"
    "exit status: 0 every line was understood, 1 some line was not, a signal stopped the\n"
    "run or the settings were not saved, 2 the command line is wrong, files clash or the\n"
    "plug-in could not be loaded, 3 an output (the log, the trace, the table, a picture, a\n"
    "page) could not be written, which ends the run\n";

/// Every option, for the hint at a mistyped one.
const std::vector<std::string> kOptions{"--plugin",    "--trace", "--trace-only", "--svg",
                                        "--replay",    "--plot",  "--csv",        "--settings",
                                        "--no-timing", "--quiet", "--version",    "--help"};

struct Options {
  std::optional<std::filesystem::path> plugin;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> svg;
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> plot;
  std::optional<std::filesystem::path> csv;
  std::optional<std::filesystem::path> settings;
  std::optional<std::string> traceOnly;
  std::optional<std::string> script;
  bool help = false;
  bool version = false;
  bool timing = true;
  bool quiet = false;
};

/// The options, or nothing with `error` set.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--no-timing") {
      options.timing = false;
      continue;
    }
    if (arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (arg == "-" || !arg.starts_with("-")) {
      if (options.script) {
        error = "only one SCRIPT may be given, not also \"" + arg + "\"";
        return std::nullopt;
      }
      options.script = arg;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    if (const auto equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      inlineValue = true;
    }
    std::optional<std::filesystem::path>* target = arg == "--plugin"     ? &options.plugin
                                                   : arg == "--trace"    ? &options.trace
                                                   : arg == "--svg"      ? &options.svg
                                                   : arg == "--replay"   ? &options.replay
                                                   : arg == "--plot"     ? &options.plot
                                                   : arg == "--csv"      ? &options.csv
                                                   : arg == "--settings" ? &options.settings
                                                                         : nullptr;
    const bool traceOnly = arg == "--trace-only";
    if (target == nullptr && !traceOnly) {
      error = "there is no option " + testhost::abbreviated(arg) + didYouMean(arg, kOptions);
      return std::nullopt;
    }
    if (!inlineValue && i + 1 < args.size()) value = args[++i];
    if (value.empty()) {
      error = "the option " + arg + " needs a value";
      return std::nullopt;
    }
    if (traceOnly) {
      options.traceOnly = value;
    } else {
      *target = value;
    }
  }
  return options;
}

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

/// The files a run with `options` reads and writes itself, those of the lines aside.
std::vector<RunFile> ownFiles(const Options& options,
                              const std::optional<std::filesystem::path>& picture,
                              const std::optional<std::filesystem::path>& replay) {
  std::vector<RunFile> files{{"the plug-in", testhost::libraryFile(pluginOf(options)), false}};
  if (options.script && *options.script != "-") {
    files.push_back({"the script", *options.script, false});
  }
  const auto add = [&](const std::optional<std::filesystem::path>& path, const char* what) {
    if (path) files.push_back({what, *path, true});
  };
  add(options.trace, "the trace");
  add(options.csv, "the table");
  add(picture, "the picture");
  add(replay, "the replay page");
  add(options.plot, "the plots");
  add(options.settings, "the settings file");
  return files;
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
    out << kUsage;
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
  const std::vector<RunFile> files = ownFiles(*options, picture, replay);
  std::vector<RunFile> everyFile = files;
  if (!options->script || scriptFile) {
    const std::vector<RunFile> outputs = scriptOutputs(script.str());
    everyFile.insert(everyFile.end(), outputs.begin(), outputs.end());
  }
  if (const std::optional<std::string> clash = fileClash(everyFile)) {
    err << "tolvek-sim: " << *clash << "; each output needs a file of its own\n";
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
  simulator.setTiming(options->timing);
  simulator.setQuiet(options->quiet);
  if (console.errIsTerminal) simulator.setProgressTerminal(&err);
  if (trace) simulator.setTrace(&*trace);
  if (csv) simulator.setCsv(&*csv);
  simulator.setRunFiles(files);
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
