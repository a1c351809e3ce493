// The manual page written in roff from the command line's facts and the console's definitions.
#include "tolvek-sim/reference/ManPage.h"

#include <vector>

#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/reference/ConsoleSection.h"
#include "tolvek-sim/reference/Roff.h"

namespace tolvek_sim {

namespace {

/// "\fB\-\-trace\fR \fIFILE\fR": an option as it is written on the command line.
std::string optionTerm(const OptionFacts& option) {
  // An entry without names is shown by its value's name alone; the code below would start it with
  // a blank.
  if (option.names.empty()) return italic(option.valueName);
  std::string term;
  // Each name is bold by itself, so -a and --all give "-a, --all" with the comma in plain type.
  for (const std::string& name : option.names) term += (term.empty() ? "" : ", ") + bold(name);
  if (!option.valueName.empty()) term += " " + italic(option.valueName);
  return term;
}

/// A command and what it does, an entry of EXAMPLES.
struct Example {
  // Plain text, escaped when the page is put together.
  std::string command;
  std::string what;
};

}  // namespace

// The page grows from top to bottom in one string. Literals that hold requests or escapes are roff
// already and are added as they are, while facts and examples are plain text and pass through
// roff(), bold() or italic() exactly once.
std::string manPage(const CommandLineFacts& facts, const InstalledFolders& folders) {
  const std::string plugin = testhost::pluginFileName("tolvekPlugin");
  std::string page =
      ".\\\" The manual page of tolvek-sim, written by the build from its options.\n"
      ".TH TOLVEK\\-SIM 1 \"\" \"tolvek " +
      roff(kVersion) +
      "\" \"User Commands\"\n"
      // Names of files and of calls are not to be broken, and the lines are not stretched.
      ".nh\n"
      ".ad l\n"
      ".SH NAME\n"
      "tolvek\\-sim \\- the tolvek plug\\-in in a simulated free\\-play session\n"
      ".SH SYNOPSIS\n"
      ".B tolvek\\-sim\n";
  // Each option gets a source line of its own, which roff flows into a paragraph. The leading
  // bracket also keeps the line from being read as a request.
  for (const OptionFacts& option : facts.options) page += "[" + optionTerm(option) + "]\n";
  page += ".SH DESCRIPTION\n" + roff(facts.description) + "\n";
  for (const std::string& note : facts.notes) page += ".PP\n" + roff(note) + "\n";
  page += ".SH OPTIONS\n";
  for (const OptionFacts& option : facts.options) {
    page += ".TP\n" + optionTerm(option) + "\n" + roff(option.meaning) + ".\n";
    // Only an option with fixed values has words. The list follows its meaning inside the same .TP
    // entry, so words x and y of LIST add "LIST is a comma list of these: x, y."
    if (!option.words.empty()) {
      std::string words;
      for (const std::string& word : option.words) words += (words.empty() ? "" : ", ") + word;
      page += italic(option.valueName) + " is a comma list of these: " + roff(words) + ".\n";
    }
  }
  // This text is finished roff and must not be escaped again. It ends with a newline, without
  // which the next .SH would not be seen as a request.
  page += consoleSection();
  page += ".SH EXIT STATUS\n";
  for (const auto& [status, meaning] : facts.exitStatuses) {
    page += ".TP\n.B " + std::to_string(status) + "\n" + roff(meaning) + ".\n";
  }
  // The dashes in these literals are escaped by hand, since only the parts inside bold() and
  // italic() are escaped for them. A plug-in folder of "lib/tolvek" gives PREFIX/lib/tolvek/ and
  // then the plug-in's file name.
  page +=
      ".SH FILES\n"
      "Below, " +
      italic("PREFIX") +
      " is the folder that tolvek\\-sim was installed under, the one above the folder of the "
      "program.\n"
      ".TP\n" +
      italic("PREFIX/" + folders.plugin + "/" + plugin) + "\nThe plug\\-in that a run loads when " +
      bold("--plugin") +
      " names none, unless there is one beside the program, as in the folder of its build.\n"
      ".TP\n" +
      italic("PREFIX/" + folders.examples + "/") + "\nExample scripts and a settings file; " +
      italic("demo.txt") + " is the script that " + bold("--demo") +
      " runs.\n"
      ".TP\n" +
      italic("$XDG_STATE_HOME/tolvek-sim/history") + ", or " +
      italic("~/.local/state/tolvek-sim/history") + "\nThe lines typed at the console.\n";
  // Write these entries unescaped, with plain dashes: the loop below passes both fields through
  // the escapes. A command typed here with \- would show its backslash on the page.
  const std::vector<Example> examples{
      {"tolvek-sim --demo",
       "Runs the built-in demo, a moving box and a ball lobbed onto it, and writes its picture "
       "tolvek-sim.svg and its replay page tolvek-sim.html in the current folder."},
      {"tolvek-sim",
       "On a terminal, opens the console: type tolvek_place, then sim_ball 0 -300 1500 0 0 0 "
       "and sim_tick 3s to drop a ball onto the box; help lists every setting and command."},
      {"tolvek-sim --no-timing --svg bounce.svg PREFIX/" + folders.examples + "/bounce.txt",
       "Runs an example script, logs what happened without the speed, so that each run's log "
       "is the same, and draws the last frame."},
      {"tolvek-sim --trace trace.jsonl --trace-only SetVelocity,line script.txt",
       "Runs a script and writes, as JSON lines, only the lines run and the velocities the "
       "plug-in gave the ball."},
      {"tolvek-sim --settings box.cfg --serve",
       "Serves the session live in a browser at the address it prints, with the settings "
       "kept in box.cfg from one session to the next."},
  };
  page += ".SH EXAMPLES\n";
  for (const Example& example : examples) {
    // The whole command is the tag, in bold, and what it does is the indented text under it.
    page += ".TP\n" + bold(example.command) + "\n" + roff(example.what) + "\n";
  }
  page += ".SH SEE ALSO\n" + italic("PREFIX/" + folders.docs + "/README.md") +
          ", which tells of every setting, command and output, the world that is simulated, "
          "and the live page.\n";
  return page;
}

}  // namespace tolvek_sim
