// The one definition of each line of the simulator, and what is made of it: the session's
// table, the checks of the arguments and the help that names their limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tolvek-sim/commands/ArgumentCheck.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

using tolvek_sim::Argument;
using tolvek_sim::ArgumentValue;
using tolvek_sim::CommandDefinition;
using tolvek_sim::SimCommand;

/// A session with the served session's lines added too, each running nothing.
class Defined : public ::testing::Test {
 protected:
  Defined() {
    for (const CommandDefinition& line : tolvek_sim::commandDefinitions()) {
      if (line.served) {
        session.addCommand(
            line.name, [](const tolvek_sim::Arguments&) { return tolvek_sim::CommandResult{}; });
      }
    }
  }
  std::string help(const std::string& name) {
    log.str("");
    session.runLine("help " + name, 1);
    return log.str();
  }

  std::ostringstream log;
  tolvek_sim::Simulator session{log};
};

TEST_F(Defined, TheSessionRunsEveryLineDefinedInTheirOrder) {
  std::vector<std::string> defined;
  for (const CommandDefinition& line : tolvek_sim::commandDefinitions()) {
    defined.push_back(line.name);
    EXPECT_EQ(line.help.find_first_of("{}"), std::string::npos) << line.name << ": " << line.help;
  }
  std::vector<std::string> run;
  for (const SimCommand& command : session.commands().all()) run.push_back(command.name);
  EXPECT_EQ(run, defined);
}

/// A word that argument takes: its least number, its first choice, or a name.
std::string fitting(const Argument& argument) {
  if (argument.numeric()) return tolvek_sim::limitText(argument.low);
  return argument.choices.empty() ? "x" : argument.choices.front();
}

/// Argument `at` of `command`'s form `form` given `word`, every other one fitting: why it is
/// refused, or empty when it is taken.
std::string refusal(const SimCommand& command, std::size_t form, std::size_t at,
                    const std::string& word) {
  std::vector<std::string> words;
  for (const Argument& argument : command.arguments.form(form)) words.push_back(fitting(argument));
  words[at] = word;
  std::vector<ArgumentValue> values;
  const tolvek_sim::CommandResult error = command.arguments.read(words, form, values);
  return error ? error->reason : "";
}

// Every number a line takes is checked against the limits of its definition, which its
// refusal and its help name: the least, but a least of 0 that a count or a share goes up
// from, and the greatest.
TEST_F(Defined, EveryLimitACheckHoldsIsNamedByItsRefusalAndItsHelp) {
  std::size_t checked = 0;
  for (const SimCommand& command : session.commands().all()) {
    const std::string told = help(command.name);
    for (std::size_t form = 0; form < command.arguments.formCount(); ++form) {
      const std::vector<Argument>& arguments = command.arguments.form(form);
      for (std::size_t at = 0; at < arguments.size(); ++at) {
        const Argument& argument = arguments[at];
        if (!argument.numeric()) continue;
        ++checked;
        const bool whole =
            argument.kind == Argument::Kind::Whole || argument.kind == Argument::Kind::Time;
        const double step = whole ? 1 : std::max(1.0, std::fabs(argument.high) / 100);
        const std::string low = tolvek_sim::limitText(argument.low);
        const std::string high = tolvek_sim::limitText(argument.high);
        const std::string where = command.name + " " + argument.name;
        EXPECT_EQ(refusal(command, form, at, low), "") << where;
        EXPECT_EQ(refusal(command, form, at, high), "") << where;
        for (const double beyond : {argument.low - step, argument.high + step}) {
          const std::string refused = refusal(command, form, at, tolvek_sim::limitText(beyond));
          EXPECT_NE(refused.find(low + " to " + high), std::string::npos)
              << where << " given " << beyond << ": " << refused;
        }
        EXPECT_NE(told.find(high), std::string::npos) << where << ": " << told;
        if (argument.low != 0) {
          EXPECT_NE(told.find(low), std::string::npos) << where << ": " << told;
        }
      }
    }
  }
  // sim_tick, sim_ball's nine, sim_car's three, the world's six numbers, sim_fps, sim_canvas's
  // two, sim_camera's seven, sim_speed.
  EXPECT_EQ(checked, 30U);
}

struct Filled {
  const char* name;
  std::string text;
  std::string filled;
  friend void PrintTo(const Filled& c, std::ostream* os) { *os << c.name; }
};

class FilledHelp : public ::testing::TestWithParam<Filled> {};

TEST_P(FilledHelp, TakesItsNumbersFromTheArguments) {
  const tolvek_sim::Usage usage(
      {{Argument::number(Argument::Kind::Number, "X", -5, 2.5, "units"),
        Argument::number(Argument::Kind::Whole, "N", 1, 9, "").leftOut(3)}});
  EXPECT_EQ(tolvek_sim::filledHelp(GetParam().text, usage), GetParam().filled);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, FilledHelp,
    ::testing::Values(
        Filled{"Limits", "X from {X}, N {N}", "X from -5 to 2.5, N 1 to 9"},
        Filled{"GreatestAndDefault", "up to {N.high} (default {N.default})", "up to 9 (default 3)"},
        Filled{"TickRate", "a tick is 1/{rate} s", "a tick is 1/120 s"},
        Filled{"TicksOfSeconds", "{ticks in 2.5 s} ticks", "300 ticks"},
        Filled{"UnknownMarksStay", "{Q} {X.low} {X.default} {", "{Q} {X.low} {X.default} {"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
