// The manual page's CONSOLE section lists every line the session runs, and a served session's
// too, each with the limits that its arguments are checked against.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tolvek-sim/commands/ArgumentCheck.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/reference/ConsoleSection.h"
#include "tolvek-sim/reference/Roff.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

/// The entry of `name` in `section`, from its term to the next entry; empty for none.
std::string entryOf(const std::string& section, const std::string& name) {
  const std::size_t start = section.find(".TP\n\\fB" + tolvek_sim::roff(name) + "\\fR");
  if (start == std::string::npos) return "";
  return section.substr(start, section.find("\n.", start + 4) - start);
}

TEST(ConsoleSection, ListsEveryLineTheSessionsRunWithTheLimitsOfItsArguments) {
  std::ostringstream log;
  tolvek_sim::Simulator session(log);
  std::vector<std::pair<std::string, const tolvek_sim::Usage*>> lines;
  for (const tolvek_sim::SimCommand& command : session.commands().all()) {
    lines.emplace_back(command.name, &command.arguments);
  }
  for (const tolvek_sim::CommandDefinition& line : tolvek_sim::commandDefinitions()) {
    if (line.served) lines.emplace_back(line.name, &line.usage);
  }
  const std::string section = tolvek_sim::consoleSection();
  for (const auto& [name, usage] : lines) {
    const std::string entry = entryOf(section, name);
    EXPECT_NE(entry, "") << name << " is not in\n" << section;
    for (const tolvek_sim::Argument* argument : usage->arguments()) {
      if (!argument->numeric()) continue;
      // A least of 0, which a count or a share goes up from, need not be named.
      for (const double limit : {argument->low, argument->high}) {
        if (limit == 0) continue;
        const std::string text = tolvek_sim::roff(tolvek_sim::limitText(limit));
        EXPECT_NE(entry.find(text), std::string::npos) << text << " in " << entry;
      }
    }
  }
  EXPECT_NE(entryOf(section, "sim_speed").find("served"), std::string::npos);
}

}  // namespace
}  // namespace tolvek::test
