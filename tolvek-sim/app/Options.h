// What tolvek-sim's command line asks for, and the reading of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvek_sim {

/// What tolvek-sim's command line asks for.
struct Options {
  std::optional<std::filesystem::path> plugin;    ///< --plugin: the library to load
  std::optional<std::filesystem::path> trace;     ///< --trace: the trace's file
  std::optional<std::string> traceOnly;           ///< --trace-only: the records the trace keeps
  std::optional<std::filesystem::path> svg;       ///< --svg: the last frame's picture
  std::optional<std::filesystem::path> replay;    ///< --replay: the page that plays the session
  std::optional<std::filesystem::path> plot;      ///< --plot: the session's plots
  std::optional<std::filesystem::path> csv;       ///< --csv: the world, a row each tick
  std::optional<std::filesystem::path> settings;  ///< --settings: restored, then edited
  bool serve = false;                             ///< --serve: the session live in a browser
  std::optional<std::string> port;                ///< --port: where --serve listens, as given
  std::uint16_t portNumber = 0;                   ///< --port as the number it was checked as
  std::optional<std::string> serveAddress;        ///< --serve-address: where, if not loopback
  bool demo = false;                              ///< --demo: run the built-in demo
  bool noTiming = false;                          ///< --no-timing: no speed in the summary
  bool quiet = false;                             ///< --quiet: only the errors and the summary
  bool version = false;                           ///< --version
  bool help = false;                              ///< -h, --help
  std::optional<std::string> script;              ///< SCRIPT: a file, or "-" for standard input
};

/// The options that `args` (the program's name left out) give, or nothing with `error`
/// saying what is wrong with them. `--opt value` and `--opt=value` are alike; a value may
/// not be another option, and a flag takes none. `--` ends the options: what follows is
/// the SCRIPT however it starts.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// An option as --help, the manual page and the shell's completion tell of it.
struct OptionFacts {
  std::vector<std::string> names;  ///< "-h", "--help"; none for the SCRIPT
  std::string valueName;           ///< "FILE", "OPS", "SCRIPT"; empty for a flag
  std::string meaning;             ///< what --help says of it
  bool takesFile = false;          ///< its value names a file
  std::vector<std::string> words;  ///< the words its value is a comma list of, when fixed
};

/// What --help tells, in the parts that the manual page and the completion show too, all
/// read from the one declaration of the options.
struct CommandLineFacts {
  std::string usage;                 ///< "tolvek-sim [options] [--demo | SCRIPT]"
  std::string description;           ///< what the program does, one paragraph
  std::vector<OptionFacts> options;  ///< in the order --help lists them, the SCRIPT last
  std::vector<std::string> notes;    ///< the paragraphs after the options
  std::vector<std::pair<int, std::string>> exitStatuses;  ///< each status, and when
};

/// tolvek-sim's command line, as --help tells of it.
CommandLineFacts commandLineFacts();

/// The text of --help: what the program does, each option with its value and meaning, and
/// the exit statuses, within 80 columns.
std::string helpText();

/// Where the plug-in library is looked for when no --plugin names one, with the program in
/// `programFolder`, in the order tried: beside the program (the build's folder, the Windows
/// zip), then the plug-in folder of an install seen from its program folder.
std::vector<std::filesystem::path> pluginPlaces(const std::filesystem::path& programFolder);

/// The plug-in library to load: the one asked for, or the first of pluginPlaces whose file
/// is there (the first when none is).
std::filesystem::path pluginOf(const Options& options, const std::filesystem::path& programFolder);

/// What to tell after the plug-in failed to load, when its file is missing: every place it
/// was looked for and how to name another ("looked for the plug-in at ..., beside tolvek-sim,
/// and at ...; --plugin PATH loads it from elsewhere"); empty when the file is there, its own
/// problem being the reason.
std::string missingPluginHint(const Options& options, const std::filesystem::path& programFolder);

/// The long name of every option, "--plugin" to "--help", in the order --help lists them.
std::vector<std::string> optionNames();

}  // namespace tolvek_sim
