// The simulator's lines as the manual page lists them, each from its definition.
#include "tolvek-sim/reference/ConsoleSection.h"

#include <vector>

#include "tolvek-sim/commands/ArgumentCheck.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/physics/WorldSettings.h"
#include "tolvek-sim/reference/Roff.h"

namespace tolvek_sim {

namespace {

/// "\fBsim_ball\fR \fIX\fR ... | \fBnone\fR": a line as it is typed, the words to type in
/// bold and what stands for a value in italics.
std::string usageTerm(const CommandDefinition& line) {
  // Choice names are words to type, so they go in bold, and other arguments in italics. Both
  // helpers escape the name already, so the result must not go through roff() again, which would
  // turn its \fB into literal text.
  const std::string usage = line.usage.text([](const Argument& argument) {
    return argument.kind == Argument::Kind::Choice ? bold(argument.name) : italic(argument.name);
  });
  return bold(line.name) + (usage.empty() ? "" : " " + usage);
}

}  // namespace

// Two passes over commandDefinitions() keep its order within each subsection, settings first and
// then commands. Each entry ends with a newline, because roff takes .TP, .SS and .SH as requests
// only at the start of a line.
std::string consoleSection() {
  std::string section =
      ".SH CONSOLE\n"
      "A line of the console, typed or in a script, is a setting of the plug\\-in (alone it "
      "prints the value, with more words it sets it) or one of its commands, as the plug\\-in "
      "registered them, or a setting of the simulator's world or one of its commands, below. "
      "Lines starting with # are comments; \"double quotes\" keep blanks in a word; " +
      bold("help") +
      " lists every name.\n"
      ".SS Settings of the simulator's world\n"
      "Alone each prints its value, with one it sets it; a settings file never holds them.\n";
  for (const CommandDefinition& line : commandDefinitions()) {
    const WorldSetting* row = findWorldSetting(line.name);
    const std::vector<const Argument*> arguments = line.usage.arguments();
    // Dropping lines without arguments here is what makes arguments.front() valid below, and a
    // null row could not give its default.
    if (line.kind != CommandDefinition::Kind::Setting || row == nullptr || arguments.empty()) {
      continue;
    }
    const Argument& value = *arguments.front();
    std::string takes;
    if (value.numeric()) {
      takes = rangeText(value) + (value.unit.empty() ? "" : " " + value.unit);
    } else {
      // Choices a, b and c read "a or b or c"; a unit is added only to a numeric range.
      for (const std::string& choice : value.choices)
        takes += (takes.empty() ? "" : " or ") + choice;
    }
    // The term stands alone on the line after .TP, which takes that line as the entry's tag. The
    // help, limits and default are still plain text, so roff() escapes them together, once.
    section += ".TP\n" + usageTerm(line) + "\n" +
               roff(line.help + " (" + takes + ", default " + worldDefaultText(*row) + ")") + ".\n";
  }
  section += ".SS Commands of the simulator\n";
  for (const CommandDefinition& line : commandDefinitions()) {
    if (line.kind != CommandDefinition::Kind::Command) continue;
    section += ".TP\n" + usageTerm(line) + "\n" +
               roff(line.help + (line.served ? " (in a session served with --serve)" : "")) + ".\n";
  }
  return section;
}

}  // namespace tolvek_sim
