/*
 * Turns the command line into one simulated session and its output files. parseOptions fills an
 * Options, and runApp then works in a fixed order: it opens the script and the trace and CSV
 * files, loads the plug-in, restores the settings, runs the lines, writes the picture, replay and
 * plots, saves the settings, unloads the plug-in and commits the trace and the table. Problems up
 * to loading the plug-in return 2; after that the simulator's error count picks 0 or 1.
 */
#include "tolvek-sim/App.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "testhost/DynamicLibrary.h"
#include "testhost/Host.h"
#include "testhost/NumberText.h"
#include "testhost/Trace.h"
#include "tolvek-sim/AtomicFile.h"
#include "tolvek-sim/Demo.h"
#include "tolvek-sim/NearestNames.h"
#include "tolvek-sim/SettingsFile.h"
#include "tolvek-sim/Simulator.h"
#include "tolvek-sim/StreamLines.h"
#include "tolvek-sim/Version.h"
#include "tolvek-sim/WorldCsv.h"

namespace tolvek_sim {

namespace {

// The option names stand here, in kOptions and in parseOptions, so a new option has to be added in
// all three places.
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
    "  --svg FILE       writes the picture of the last frame at the end\n"
    "  --replay FILE    writes a page that plays the session, with plots, at the end\n"
    "  --plot FILE      writes the plots of the session as SVG at the end\n"
    "  --csv FILE       writes the world, a row each tick, as comma-separated values\n"
    "  --settings FILE  restores the settings from FILE after loading, saves them at exit\n"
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
    "exit status: 0 every line was understood, 1 some line was not or a signal stopped the\n"
    "run, 2 the plug-in could not be loaded or the command line is wrong\n";

/// Every option, for the hint at a mistyped one.
const std::vector<std::string> kOptions{"--plugin",    "--trace", "--trace-only", "--svg",
                                        "--replay",    "--plot",  "--csv",        "--settings",
                                        "--no-timing", "--quiet", "--version",    "--help"};

// An empty optional means the option was not given, which differs from any value: without a script
// the demo runs, and without a plug-in path the library beside the program is used.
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
    // A lone "-" counts as the script, not as an option, so this test comes before the option
    // names are looked at.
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
    // Splits at the first equals sign: "--svg=a=b.svg" becomes the option "--svg" with the value
    // "a=b.svg".
    if (const auto equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      inlineValue = true;
    }
    // Picks the field that takes the value, so that the checks below are written once for the path
    // options. Null means either an unknown name or --trace-only, whose value is a list of names
    // and not a path.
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
    // A separate value is the next argument whatever it looks like, and ++i keeps the loop from
    // reading it again. After "--csv=" the next argument is left alone, so the empty value is
    // reported below.
    if (!inlineValue && i + 1 < args.size()) value = args[++i];
    if (value.empty()) {
      error = "the option " + arg + " needs a value";
      return std::nullopt;
    }
    // A repeated option overwrites the earlier value, so the last one counts; only a second SCRIPT
    // is refused.
    if (traceOnly) {
      options.traceOnly = value;
    } else {
      *target = value;
    }
  }
  return options;
}

/// Starts writing `path` into `file` when a path is given. False, with the reason on `err`,
/// when the `what` cannot be written there.
bool startOutput(const std::optional<std::filesystem::path>& path, const char* what,
                 std::unique_ptr<AtomicFile>& file, std::ostream& err) {
  // With no path `file` stays null, and runApp later takes a non-null pointer to mean that this
  // output was asked for.
  if (!path) return true;
  file = std::make_unique<AtomicFile>(*path);
  if (file->ok()) return true;
  err << "tolvek-sim: cannot write the " << what << " \"" << path->string() << "\"\n";
  return false;
}

/// The plug-in library to load: the one asked for, or the one beside this program.
std::filesystem::path pluginOf(const Options& options) {
  return options.plugin.value_or(testhost::executableDirectory() / "tolvekPlugin");
}

/// --version: this program's version and the plug-in's, from its descriptor.
int printVersions(const Options& options, std::ostream& out, std::ostream& err) {
  out << "tolvek-sim " << kVersion << '\n';
  bool loadFailed = false;
  // The host reports problems through this callback, which also notes them, so a load that returns
  // true but logged a message still ends in status 2. loadFailed is declared before the host
  // because the callback refers to it for as long as the host lives.
  testhost::Host host([&](const std::string& message) {
    err << "tolvek-sim: " << message << '\n';
    loadFailed = true;
  });
  if (!host.load(pluginOf(options)) || loadFailed) return 2;
  const BakkesMod::Plugin::PluginDescriptor& plugin = *host.descriptor();
  out << "plug-in: " << plugin.displayName << ' ' << plugin.versionText << " (" << plugin.className
      << ", API build " << plugin.apiBuild << ")\n";
  return 0;
}

/// The line that greets a person at the console.
std::string welcome(const testhost::Host& host) {
  std::string text = "tolvek-sim " + std::string(kVersion);
  // Without a descriptor the greeting names only this program.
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
    return 2;
  }
  if (options->help) {
    out << kUsage;
    return 0;
  }
  if (options->version) return printVersions(*options, out, err);
  if (options->traceOnly && !options->trace) {
    err << "tolvek-sim: --trace-only chooses records of the trace, and needs --trace\n";
    return 2;
  }

  // Both streams are declared well ahead of the line source that is given one of them, so they
  // outlive it.
  std::ifstream scriptFile;
  std::istringstream demo(kDemoScript);
  // Only "-" on a terminal is treated as typed input; piped standard input is read as a script
  // named "<stdin>".
  const bool typed = options->script == "-" && console.inIsTerminal;
  if (options->script && *options->script != "-") {
    scriptFile.open(*options->script, std::ios::binary);
    // On some platforms opening a directory succeeds and only reading fails, so a directory is
    // refused explicitly.
    if (!scriptFile.is_open() || std::filesystem::is_directory(*options->script)) {
      err << "tolvek-sim: cannot read the script \"" << *options->script << "\"\n";
      return 2;
    }
  }

  // Both files are started before the plug-in loads, so an unwritable path ends the run early.
  // Every return before commit() destroys them, which removes their temporary files. The trace and
  // the CSV writer are declared after the files whose streams they are given, and the simulator
  // after both, so destruction runs from the user to the used.
  std::unique_ptr<AtomicFile> traceFile;
  std::unique_ptr<AtomicFile> csvFile;
  if (!startOutput(options->trace, "trace", traceFile, err) ||
      !startOutput(options->csv, "table", csvFile, err)) {
    return 2;
  }
  std::optional<testhost::Trace> trace;
  if (traceFile) {
    trace.emplace(traceFile->stream());
    if (options->traceOnly && !trace->keepOnly(*options->traceOnly, error)) {
      err << "tolvek-sim: --trace-only: " << error << '\n';
      return 2;
    }
  }
  std::optional<WorldCsv> csv;
  if (csvFile) csv.emplace(csvFile->stream());

  // The trace and the CSV writer are attached before load(), so they are in place for whatever the
  // plug-in does while it loads.
  Simulator simulator(out);
  simulator.setTiming(options->timing);
  simulator.setQuiet(options->quiet);
  if (console.errIsTerminal) simulator.setProgressTerminal(&err);
  if (trace) simulator.setTrace(&*trace);
  if (csv) simulator.setCsv(&*csv);
  if (!simulator.load(pluginOf(*options))) return 2;

  // Runs after load(), when the plug-in is there to receive the values, and before the session's
  // lines, so a value set by the script overrides a restored one.
  if (options->settings) loadSettings(simulator, *options->settings);
  std::unique_ptr<LineSource> lines;
  if (typed) {
    // The editor is optional twice over: the console may have no factory, and the factory may
    // return null. Either way TypedLines takes its place.
    if (console.lineEditor) lines = console.lineEditor(simulator);
    if (!lines) lines = std::make_unique<TypedLines>(console.in, out);
    simulator.say() << welcome(simulator.host()) << '\n';
  } else if (scriptFile.is_open()) {
    lines = std::make_unique<ScriptLines>(scriptFile, *options->script);
  } else if (options->script) {
    lines = std::make_unique<ScriptLines>(console.in, "<stdin>");
  } else {
    lines = std::make_unique<ScriptLines>(demo, kDemoName);
  }
  // The settings file was run as console lines too, so the session can already be over before its
  // first line is read.
  if (!simulator.ended()) simulator.run(*lines);
  // An editor was made from the simulator, so the line source is released before the plug-in is
  // unloaded.
  lines.reset();

  // An explicit path wins; otherwise only the demo gets a default. No arguments write
  // tolvek-sim.svg, "run.txt" alone writes no picture, and "--svg a.svg" writes a.svg in both
  // cases. The replay below follows the same rule.
  const std::optional<std::filesystem::path> picture =
      options->svg
          ? options->svg
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoPicture)));
  if (picture && simulator.writePicture(*picture)) {
    simulator.say() << "picture: " << picture->string() << '\n';
  }
  const std::optional<std::filesystem::path> replay =
      options->replay
          ? options->replay
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoReplay)));
  if (replay && simulator.writeReplay(*replay)) {
    simulator.say() << "replay: " << replay->string() << '\n';
  }
  if (options->plot && simulator.writePlot(*options->plot)) {
    simulator.say() << "plots: " << options->plot->string() << '\n';
  }
  // The values are read from the host's console, so they are saved while the plug-in is still
  // loaded.
  if (options->settings) saveSettings(simulator, *options->settings);
  simulator.host().unload();
  // Flushing and committing wait until after unload(), so that records of the unloading are not
  // cut off. Commit failures are reported before the summary and the error count are read.
  if (trace) trace->flush();
  if (traceFile && !traceFile->commit(error)) simulator.reportError(error);
  if (csvFile && !csvFile->commit(error)) simulator.reportError(error);
  out << simulator.summary() << '\n';
  return simulator.errors() == 0 ? 0 : 1;
}

}  // namespace tolvek_sim
