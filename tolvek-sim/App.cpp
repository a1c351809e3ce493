#include "tolvek-sim/App.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "testhost/DynamicLibrary.h"
#include "testhost/Trace.h"
#include "tolvek-sim/AtomicFile.h"
#include "tolvek-sim/Demo.h"
#include "tolvek-sim/SettingsFile.h"
#include "tolvek-sim/Simulator.h"
#include "tolvek-sim/WorldCsv.h"

namespace tolvek_sim {

namespace {

constexpr const char* kUsage =
    "usage: tolvek-sim [options] [SCRIPT]\n"
    "\n"
    "Runs the tolvek plug-in in a simulated free-play session. SCRIPT is a file of console\n"
    "lines, or - for standard input; without one, the built-in demo runs and writes\n"
    "tolvek-sim.svg and tolvek-sim.html.\n"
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
    "  --help           prints this text\n"
    "\n"
    "A console line is a setting (alone it prints the value, with words it sets it), a\n"
    "command of the plug-in, or a simulator command: sim_help lists those.\n"
    "\n"
    "exit status: 0 every line was understood, 1 some line was not, 2 the plug-in could\n"
    "not be loaded or the command line is wrong\n";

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
  bool timing = true;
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
    if (arg == "--no-timing") {
      options.timing = false;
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
      error = "there is no option " + arg;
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

/// Starts writing `path` into `file` when a path is given. False, with the reason on `err`,
/// when the `what` cannot be written there.
bool startOutput(const std::optional<std::filesystem::path>& path, const char* what,
                 std::unique_ptr<AtomicFile>& file, std::ostream& err) {
  if (!path) return true;
  file = std::make_unique<AtomicFile>(*path);
  if (file->ok()) return true;
  err << "tolvek-sim: cannot write the " << what << " \"" << path->string() << "\"\n";
  return false;
}

}  // namespace

int runApp(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, bool interactive) {
  std::string error;
  const std::optional<Options> options = parseOptions(args, error);
  if (!options) {
    err << "tolvek-sim: " << error << "\n\n" << kUsage;
    return 2;
  }
  if (options->help) {
    out << kUsage;
    return 0;
  }
  if (options->traceOnly && !options->trace) {
    err << "tolvek-sim: --trace-only chooses records of the trace, and needs --trace\n";
    return 2;
  }

  std::ifstream scriptFile;
  std::istringstream demo(kDemoScript);
  std::istream* script = &demo;
  if (options->script && *options->script != "-") {
    scriptFile.open(*options->script, std::ios::binary);
    if (!scriptFile.is_open() || std::filesystem::is_directory(*options->script)) {
      err << "tolvek-sim: cannot read the script \"" << *options->script << "\"\n";
      return 2;
    }
    script = &scriptFile;
  } else if (options->script) {
    script = &in;
  }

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

  Simulator simulator(out);
  simulator.setTiming(options->timing);
  if (trace) simulator.setTrace(&*trace);
  if (csv) simulator.setCsv(&*csv);
  const std::filesystem::path plugin =
      options->plugin.value_or(testhost::executableDirectory() / "tolvekPlugin");
  if (!simulator.load(plugin)) return 2;

  if (options->settings) loadSettings(simulator, *options->settings);
  simulator.runScript(*script, "", interactive && script == &in);

  const std::optional<std::filesystem::path> picture =
      options->svg
          ? options->svg
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoPicture)));
  if (picture && simulator.writePicture(*picture)) out << "picture: " << picture->string() << '\n';
  const std::optional<std::filesystem::path> replay =
      options->replay
          ? options->replay
          : (options->script ? std::nullopt : std::optional(std::filesystem::path(kDemoReplay)));
  if (replay && simulator.writeReplay(*replay)) out << "replay: " << replay->string() << '\n';
  if (options->plot && simulator.writePlot(*options->plot)) {
    out << "plots: " << options->plot->string() << '\n';
  }
  if (options->settings) saveSettings(simulator, *options->settings);
  simulator.host().unload();
  if (trace) trace->flush();
  if (traceFile && !traceFile->commit(error)) simulator.reportError(error);
  if (csvFile && !csvFile->commit(error)) simulator.reportError(error);
  out << simulator.summary() << '\n';
  return simulator.errors() == 0 ? 0 : 1;
}

}  // namespace tolvek_sim
