// The command line read with CLI11, one declaration of each option for the parsing, help and hints.
#include "tolvek-sim/app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string_view>

#include "support/NumberText.h"
#include "testhost/Trace.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/ExitStatus.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/text/NearestNames.h"
#include "tolvek-sim/text/Wrap.h"

namespace tolvek_sim {

namespace {

/// The widest line of --help: within 80 columns, and one short of them, since a console
/// that wraps at the last column would follow each full line with a blank one.
constexpr std::size_t kColumns = 79;

/// tolvek-sim's options declared on a CLI11 parser, each bound to the field of `options` it
/// sets: the one list that the parsing, --help and the hint at a mistyped option all read.
struct Declaration {
  Declaration();

  Options options;                   ///< what the options given set
  std::vector<std::string> scripts;  ///< every SCRIPT given before any "--"
  CLI::App app;                      ///< the parser, which holds each option's text
  /// The words that an option's value is a comma list of, by the option's name, where
  /// they are fixed.
  std::map<std::string, std::vector<std::string>> words;
};

/// Sets `app` up as tolvek-sim's parser: its description, and how it reads what it is given.
void setUpParser(CLI::App& app) {
  app.description(
      "Runs the tolvek plug-in in a simulated free-play session. SCRIPT is a file of console "
      "lines, or - for standard input; without one, standard input is the script, and on a "
      "terminal a console with line editing opens. --demo runs the built-in demo "
      "(examples/demo.txt) instead and writes tolvek-sim.svg and tolvek-sim.html.");
  // -h and --help are declared below with the others, as a flag that runApp answers.
  app.set_help_flag();
  // An unknown option stays for parseOptions to name, with a hint.
  app.allow_extras();
  // Options start with a dash on every platform: on Windows CLI11 would read a path such as
  // /tmp/t.jsonl as an option of its own.
  app.allow_windows_style_options(false);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

Declaration::Declaration() {
  setUpParser(app);
  // Each option with a value takes at most one, never one that is an option itself: CLI11
  // gives an option that needs a value whatever follows, even --quiet. One given none
  // gets an empty value, which parseOptions refuses.
  const auto withValue = [this](const char* name, auto& field, const char* valueName,
                                const char* meaning) {
    app.add_option(name, field, meaning)->type_name(valueName)->expected(0, 1);
  };
  withValue("--plugin", options.plugin, "PATH",
            "the plug-in library, its extension optional (default: the tolvekPlugin library "
            "beside this program, else where an install puts it)");
  withValue("--trace", options.trace, "FILE",
            "writes every call of the plug-in to the host, as JSON lines");
  withValue("--trace-only", options.traceOnly, "OPS",
            "keeps only the trace's records of these calls and events, a comma list such as "
            "SetVelocity,DrawLine,line");
  words["--trace-only"] = {testhost::kTraceNames.begin(), testhost::kTraceNames.end()};
  withValue("--svg", options.svg, "FILE", "draws a frame at the end and writes its picture");
  withValue("--replay", options.replay, "FILE",
            "writes a page playing the session, with plots, at the end");
  withValue("--plot", options.plot, "FILE", "writes the plots of the session as SVG at the end");
  withValue("--csv", options.csv, "FILE",
            "writes the world as comma-separated values, a row each tick");
  withValue("--settings", options.settings, "FILE",
            "restores the settings from FILE after loading; at exit, edits it to hold the values "
            "that changed");
  app.add_flag("--serve", options.serve,
               "runs the session live, " + support::floatText(BallPhysics::kTicksPerSecond) +
                   " ticks a second, and serves a page that shows and drives it on 127.0.0.1; "
                   "prints the page's address with its token and runs until Ctrl-C, SIGTERM or "
                   "exit; a SCRIPT runs first");
  withValue("--port", options.port, "N",
            "the port --serve listens on, 0 to 65535 (default 0: any free one)");
  withValue("--serve-address", options.serveAddress, "ADDRESS",
            "serves on ADDRESS instead of 127.0.0.1, which other machines may reach: anyone "
            "who has the address with its token can drive the session");
  app.add_flag("--demo", options.demo,
               "runs the built-in demo, a moving box and a ball lobbed onto it, and writes its "
               "picture and replay page");
  app.add_flag("--no-timing", options.noTiming,
               "leaves ticks per second out of the summary, so that the logs of the same script "
               "are the same");
  app.add_flag("--quiet", options.quiet, "logs only the errors and the summary");
  app.add_flag("--version", options.version,
               "prints the versions of tolvek-sim and of the plug-in");
  app.add_flag("-h,--help", options.help, "prints this text");
  app.add_option("SCRIPT", scripts, "a file of console lines, or - for standard input");
}

/// The options of `app`, the SCRIPT aside.
std::vector<const CLI::Option*> namedOptions(const CLI::App& app) {
  std::vector<const CLI::Option*> named;
  for (const CLI::Option* option : app.get_options()) {
    if (option->nonpositional()) named.push_back(option);
  }
  return named;
}

/// Whether the option is a flag, which takes no value.
bool isFlag(const CLI::Option& option) { return option.get_expected_max() == 0; }

/// The long names of the options of `app`, with their dashes.
std::vector<std::string> longNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : namedOptions(app)) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

/// What is wrong with an option given as --name=value among `options` (the arguments
/// before any "--", where each --name=value is an option since no option takes one as its
/// value): a flag takes no value, and an empty one is none, after which CLI11 would take
/// the next argument instead.
std::optional<std::string> inlineValueFault(const CLI::App& app,
                                            const std::vector<std::string>& options) {
  for (const std::string& arg : options) {
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string::npos) continue;
    const std::string name = arg.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) continue;
    if (isFlag(*option)) {
      return "the option " + name + " takes no value, not \"" +
             support::abbreviated(arg.substr(equals + 1)) + "\"";
    }
    if (equals + 1 == arg.size()) return "the option " + name + " needs a value";
  }
  return std::nullopt;
}

/// A term and what it means, a row of a list in --help.
struct Definition {
  std::string term;     ///< "--trace FILE", "2"
  std::string meaning;  ///< one paragraph, wrapped when shown
};

/// The rows with their terms indented and their meanings in one column, after the longest
/// term.
std::string definitionList(const std::vector<Definition>& rows) {
  std::size_t widest = 0;
  for (const Definition& row : rows) widest = std::max(widest, row.term.size());
  std::string text;
  for (const Definition& row : rows)
    text += hangingEntry(row.term, row.meaning, widest + 4, kColumns);
  return text;
}

/// What is wrong with the options given together, once each was read: nothing when they go
/// together. Sets the port's number from its text.
std::optional<std::string> combinationFault(Options& options) {
  if ((options.port || options.serveAddress) && !options.serve) {
    return std::string(options.port ? "--port" : "--serve-address") + " is for --serve";
  }
  if (options.serve && options.demo) {
    return "--serve and --demo do not go together: --serve with examples/demo.txt runs the demo "
           "live";
  }
  if (options.port) {
    const std::optional<double> port = support::parseFiniteNumber(*options.port);
    // The bounds first: a number past an int's has no whole part to cast it to.
    if (!port || *port < 0 || *port > 65535 || *port != std::floor(*port)) {
      return "--port: \"" + support::abbreviated(*options.port) +
             "\" is not a port from 0 to 65535";
    }
    options.portNumber = static_cast<std::uint16_t>(*port);
  }
  if (options.demo && options.script) return "--demo runs the built-in demo, and takes no SCRIPT";
  return std::nullopt;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Declaration declared;
  CLI::App& app = declared.app;
  // What follows the first "--" is the SCRIPT. CLI11 reads only what comes before it: it
  // would take a "--" after an option's value as the end of that value alone.
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  const std::vector<std::string> optionArgs(args.begin(), optionsEnd);
  if (std::optional<std::string> fault = inlineValueFault(app, optionArgs)) {
    error = *fault;
    return std::nullopt;
  }
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(optionArgs.rbegin(), optionArgs.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return std::nullopt;
  }
  if (const std::vector<std::string> unknown = app.remaining(); !unknown.empty()) {
    const std::string name = unknown.front().substr(0, unknown.front().find('='));
    error = "there is no option " + support::abbreviated(name) + didYouMean(name, longNames(app));
    return std::nullopt;
  }
  for (const CLI::Option* option : namedOptions(app)) {
    const std::vector<std::string>& given = option->results();
    if (!isFlag(*option) && std::find(given.begin(), given.end(), "") != given.end()) {
      error = "the option " + option->get_name() + " needs a value";
      return std::nullopt;
    }
  }
  std::vector<std::string>& scripts = declared.scripts;
  scripts.insert(scripts.end(), optionsEnd == args.end() ? optionsEnd : std::next(optionsEnd),
                 args.end());
  if (scripts.size() > 1) {
    error = "only one SCRIPT may be given, not also \"" + support::abbreviated(scripts[1]) + "\"";
    return std::nullopt;
  }
  if (!scripts.empty()) declared.options.script = scripts.front();
  if (std::optional<std::string> fault = combinationFault(declared.options)) {
    error = *fault;
    return std::nullopt;
  }
  return declared.options;
}

CommandLineFacts commandLineFacts() {
  Declaration declared;
  CommandLineFacts facts;
  facts.usage = "tolvek-sim [options] [--demo | SCRIPT]";
  facts.description = declared.app.get_description();
  for (const CLI::Option* option : declared.app.get_options()) {
    OptionFacts& told = facts.options.emplace_back();
    for (const std::string& name : option->get_snames()) told.names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) told.names.push_back("--" + name);
    told.valueName = option->nonpositional() ? (isFlag(*option) ? "" : option->get_type_name())
                                             : option->get_name();
    told.meaning = option->get_description();
    // An option's value that names a file says so by its name.
    told.takesFile =
        !option->nonpositional() || told.valueName == "FILE" || told.valueName == "PATH";
    if (!told.names.empty()) {
      if (const auto fixed = declared.words.find(told.names.back()); fixed != declared.words.end())
        told.words = fixed->second;
    }
  }
  facts.notes = {
      "A console line is a setting (alone it prints the value, with words it sets it), a "
      "command of the plug-in, or a simulator command: help lists them all. Ctrl-C stops a "
      "long sim_tick; in a script it ends the run.",
      "Every file the run reads or writes must be its own: the script, the plug-in, each "
      "output above and the settings file; a sim_svg or sim_replay may write again what an "
      "earlier one wrote.",
  };
  facts.exitStatuses = {
      {kStatusFine, "every line was understood"},
      {kStatusLineFailed,
       "some line was not, a signal stopped the run or the settings were not saved"},
      {kStatusUsage, "the command line is wrong, files clash or the plug-in could not be loaded"},
      {kStatusOutputFailed,
       "an output (the log, the trace, the table, a picture, a page) could not be written, "
       "which ends the run"},
  };
  return facts;
}

std::string helpText() {
  const CommandLineFacts facts = commandLineFacts();
  std::string text = "usage: " + facts.usage + "\n\n";
  text += wrapped(facts.description, kColumns);
  text += "\noptions:\n";
  std::vector<Definition> rows;
  for (const OptionFacts& option : facts.options) {
    if (option.names.empty()) continue;
    std::string term;
    for (const std::string& name : option.names) term += (term.empty() ? "" : ", ") + name;
    if (!option.valueName.empty()) term += " " + option.valueName;
    rows.push_back({term, option.meaning});
  }
  text += definitionList(rows);
  for (const std::string& note : facts.notes) text += '\n' + wrapped(note, kColumns);
  text += "\nexit status:\n";
  rows.clear();
  for (const auto& [status, meaning] : facts.exitStatuses) {
    rows.push_back({std::to_string(status), meaning});
  }
  return text + definitionList(rows);
}

std::vector<std::filesystem::path> pluginPlaces(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> places{programFolder / "tolvekPlugin"};
  // cmake/Install.cmake gives the path from the installed program's folder to the plug-in's.
  if (const std::filesystem::path installed = TOLVEK_PLUGIN_FROM_PROGRAM; !installed.empty()) {
    places.push_back((programFolder / installed / "tolvekPlugin").lexically_normal());
  }
  return places;
}

std::filesystem::path pluginOf(const Options& options, const std::filesystem::path& programFolder) {
  if (options.plugin) return *options.plugin;
  const std::vector<std::filesystem::path> places = pluginPlaces(programFolder);
  for (const std::filesystem::path& place : places) {
    std::error_code unused;
    if (std::filesystem::exists(testhost::libraryFile(place), unused)) return place;
  }
  return places.front();
}

std::string missingPluginHint(const Options& options, const std::filesystem::path& programFolder) {
  const std::string tail = "; --plugin PATH loads it from elsewhere";
  std::error_code unused;
  if (options.plugin) {
    const std::filesystem::path file = testhost::libraryFile(*options.plugin);
    if (std::filesystem::exists(file, unused)) return "";
    return "looked for the plug-in at \"" + file.string() + "\"" + tail;
  }
  std::string looked;
  const std::vector<std::filesystem::path> places = pluginPlaces(programFolder);
  for (std::size_t at = 0; at < places.size(); ++at) {
    const std::filesystem::path file = testhost::libraryFile(places[at]);
    if (std::filesystem::exists(file, unused)) return "";
    looked += std::string(at == 0 ? "" : ", and ") + "at \"" + file.string() + "\"" +
              (at == 0 ? ", beside tolvek-sim" : ", where an install puts it");
  }
  return "looked for the plug-in " + looked + tail;
}

std::vector<std::string> optionNames() { return longNames(Declaration().app); }

}  // namespace tolvek_sim
