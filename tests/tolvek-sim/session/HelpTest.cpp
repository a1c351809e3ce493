// help and the hints at mistyped names, from what the plug-in registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "testhost/Host.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/text/NearestNames.h"

namespace tolvek::test {
namespace {

/// The entry of help that starts with `head` (a name, or a command with its arguments): its
/// lines joined, blanks shrunk to one. Empty when there is none.
std::string entry(const std::string& help, const std::string& head) {
  std::istringstream lines(help);
  std::string joined;
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    // The name must end where `head` ends, so "tolvek_x" does not match the line of tolvek_x_size.
    // The size is compared first, which keeps the index inside the line when the name is all there
    // is.
    const bool starts = line.starts_with("  " + head) &&
                        (line.size() == head.size() + 2 || line[head.size() + 2] == ' ');
    // Lines that continue an entry are indented by three blanks or more. The next entry has two,
    // so it ends this one.
    if (in && !line.starts_with("   ")) break;
    if (!in && !starts) continue;
    in = true;
    joined += ' ' + line;
  }
  std::string shrunk;
  for (const char c : joined) {
    // Drops blanks at the start and repeats of a blank, so a text wrapped over several lines can
    // be searched as one: "  a   b" becomes "a b".
    if (c != ' ' || (!shrunk.empty() && shrunk.back() != ' ')) shrunk += c;
  }
  // Runs are already shrunk, so at most one blank can be left at the end.
  if (shrunk.ends_with(' ')) shrunk.pop_back();
  return shrunk;
}

TEST_F(SimulatorTest, HelpListsEveryRegistration) {
  // x_size is changed first so that its value now and its default differ in the help.
  const std::string help = runScript("tolvek_x_size 1234\nhelp all\n").out;
  // A second host loads the same plug-in, and its registrations are what the help is compared
  // with.
  testhost::Host host([](const std::string&) {});
  ASSERT_TRUE(host.load(pluginPath()));
  for (const testhost::Setting& setting : host.console().settings()) {
    const std::string text = entry(help, setting.name);
    // entry() trims the end of its text, so blanks at the end of a description are cut here too.
    // For a description of blanks alone, npos + 1 is 0 and the part looked for is empty.
    EXPECT_NE(
        text.find(setting.description.substr(0, setting.description.find_last_not_of(' ') + 1)),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("default \"" + setting.defaultValue + "\""), std::string::npos) << text;
  }
  for (const testhost::Command& command : host.console().commands()) {
    const std::string text = entry(help, command.name);
    // A command's entry must end with its description, which rules out any text about values or
    // limits after it.
    EXPECT_TRUE(text.ends_with(
        " " + command.description.substr(0, command.description.find_last_not_of(' ') + 1)))
        << text;
  }
  for (const std::string name :
       {"sim_tick [N]", "help [NAME]", "sim_help [NAME]", "exit", "quit"}) {
    EXPECT_NE(entry(help, name), "") << name;
  }
  // Values, limits with their units and saving as the host holds them.
  const auto holds = [&](const std::string& setting, std::vector<std::string> parts) {
    const std::string text = entry(help, setting);
    for (const std::string& part : parts) {
      EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
  };
  holds("tolvek_x_size",
        {"Now \"1234\", ", "default \"1000\", ", "10 to 8000 units, ", "saved with --settings."});
  // The comma and blank in front pin the whole number: "110 to 2000 units" would not match.
  holds("tolvek_z_size", {", 10 to 2000 units, "});
  holds("tolvek_x_speed", {", 0 to 10 units/tick, "});
  holds("tolvek_bouncyness", {"default \"1.0\", ", ", 0 to 1, "});
  holds("tolvek_move_center", {", any text, ", "not saved."});
}

/// Help as wide as the terminal says, and 80 columns without one; no word is cut.
TEST_F(SimulatorTest, HelpFitsTheTerminal) {
  // A width of 0 stands for a terminal that tells none, and help then has to fit 80 columns.
  for (const std::size_t width : {0u, 60u, 80u, 120u}) {
    std::ostringstream log;
    tolvek_sim::Simulator simulator(log);
    ASSERT_TRUE(simulator.load(pluginPath()));
    simulator.terminal().setColumns([width] { return width; });
    simulator.runLine("help all", 1);
    const std::size_t fits = width == 0 ? 80 : width;
    std::istringstream lines(log.str());
    std::size_t widest = 0;
    std::string all;
    for (std::string line; std::getline(lines, line);) {
      widest = std::max(widest, line.size());
      all += line + ' ';
    }
    EXPECT_LE(widest, fits) << width;
    // Wrapping at words leaves lines a little short, so the widest may miss the width by up to 11:
    // at 80 columns it has to be from 69 to 80 long.
    EXPECT_GT(widest, fits - 12) << "help does not use the width " << width;
    // Every description reads whole once its lines are joined.
    EXPECT_NE(all.find("How hard will the ball get pushed back"), std::string::npos);
  }
}

// help alone is one screen: every name by group, 24 lines at 80 columns with the prompt.
TEST_F(SimulatorTest, HelpAloneListsEveryNameOnOneScreen) {
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  ASSERT_TRUE(simulator.load(pluginPath()));
  simulator.runLine("help", 1);
  const std::string help = log.str();
  // The prompt takes one of the 24 lines, which leaves 23 line ends for the help itself.
  EXPECT_LE(std::count(help.begin(), help.end(), '\n'), 23) << help;
  for (const std::string& name : simulator.names()) {
    // The blank before and the blank or line end after make it a whole name: "help" inside
    // "sim_help" does not count.
    const bool listed = help.find(" " + name + " ") != std::string::npos ||
                        help.find(" " + name + "\n") != std::string::npos;
    EXPECT_TRUE(listed) << name << " in\n" << help;
  }
  EXPECT_NE(help.find("help all tells of everything"), std::string::npos) << help;
}

// `line` may hold several lines of a script, and `out` needs to be just a part of the log.
struct HelpCase {
  const char* name;
  std::string line;
  std::string out;  ///< what the log holds
  friend void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class HelpOnOne : public SimulatorTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpOnOne, Told) {
  const SimRun run = runScript(GetParam().line + "\n");
  EXPECT_NE(run.out.find(GetParam().out), std::string::npos) << run.out;
}

// The escaping cases put real control bytes in the input and expect printable text: the byte \x1b
// goes in, and a backslash followed by x1b comes out. The hint cases show a near name being
// offered for a mistyped one both in an argument of help and as a line of its own, while a word
// with nothing near it points to help instead.
INSTANTIATE_TEST_SUITE_P(
    Names, HelpOnOne,
    ::testing::Values(
        HelpCase{"Setting", "help tolvek_z_size",
                 "tolvek_z_size, a setting of the plug-in: The size in z dimension\n"
                 "  value \"1000\", default \"1000\", 10 to 2000 units, saved with --settings\n"},
        HelpCase{"UnsavedTextSetting", "help tolvek_move_center",
                 "  value \"\", default \"\", any text, not saved\n"},
        HelpCase{"PluginCommand", "help tolvek_deactivate",
                 "tolvek_deactivate, a command of the plug-in: Deactivates\n"},
        HelpCase{
            "SimulatorCommand", "help sim_tick",
            "sim_tick [N], a command of the simulator: runs N ticks of 1/120 s (default 1), up to "
            "1000000000000; with an s after it, N seconds (2.5s runs 300 ticks)\n"},
        HelpCase{"TheOtherName", "sim_help tolvek_place",
                 "tolvek_place, a command of the plug-in: Spawns the tolvek at to your car's "
                 "position and actives it\n"},
        HelpCase{"AWordInANameOrDescription", "help bounce",
                 "Nothing is named \"bounce\"; 1 name mentions it:\n  tolvek_bouncyness "},
        HelpCase{"AWordOfSeveral", "help dimension",
                 "Nothing is named \"dimension\"; 10 names mention it:\n"},
        HelpCase{"UnknownName", "help tolvek_bounciness",
                 "<stdin>:1: error: help: there is no setting or command named "
                 "\"tolvek_bounciness\"; did you mean tolvek_bouncyness?\n"},
        HelpCase{"MistypedLine", "tolvek_bounciness 0.5",
                 "<stdin>:1: error: there is no setting or command named \"tolvek_bounciness\"; "
                 "did you mean tolvek_bouncyness?\n"},
        HelpCase{"NothingNear", "xyzzy",
                 "there is no setting or command named \"xyzzy\"; help lists them all\n"},
        HelpCase{"ControlCharactersShownEscaped", "foo\x1b[31m\x07",
                 "there is no setting or command named \"foo\\x1b[31m\\x07\""},
        HelpCase{"EchoEscapesThemToo", "sim_echo \"a\tb\x1b\"", "a\\tb\\x1b\n"},
        HelpCase{"ValueShownEscaped", "tolvek_move_center \"say \\\"\x01\\\"\"\ntolvek_move_center",
                 "tolvek_move_center \"say \\\"\\x01\\\"\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// `nearest` lists the names in the order they must come back, and is empty when no name is near
// enough.
struct HintCase {
  const char* name;
  std::string word;
  std::vector<std::string> nearest;
  friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
};

class NearestNames : public ::testing::TestWithParam<HintCase> {};

TEST_P(NearestNames, OfTheRegisteredNames) {
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  ASSERT_TRUE(simulator.load(pluginPath())) << log.str();
  // Vectors are compared element by element, so a right set of names in another order fails.
  EXPECT_EQ(tolvek_sim::nearestNames(GetParam().word, simulator.names()), GetParam().nearest);
}

using Names = std::vector<std::string>;

// In "OnlyTheNearest", tolvek_x_speed is one added letter away and tolvek_x_size is three steps
// away, so the second is left out. In "SeveralAsNear", each of the three names needs the same two
// added characters, and all are given. "Short" finds help by one swap, and sim_help by the same
// swap once its prefix is set aside.
INSTANTIATE_TEST_SUITE_P(
    Words, NearestNames,
    ::testing::Values(HintCase{"OneLetterChanged", "tolvek_bounciness", Names{"tolvek_bouncyness"}},
                      HintCase{"Swapped", "tolvek_plcae", Names{"tolvek_place"}},
                      HintCase{"OnlyTheNearest", "tolvek_x_sped", Names{"tolvek_x_speed"}},
                      HintCase{"WithoutThePrefix", "tick", Names{"sim_tick"}},
                      HintCase{"CaseIgnored", "TOLVEK_PLACE", Names{"tolvek_place"}},
                      HintCase{"SeveralAsNear", "tolvek_size",
                               Names{"tolvek_x_size", "tolvek_y_size", "tolvek_z_size"}},
                      HintCase{
                          "Begun", "tolvek_x",
                          Names{"tolvek_x_size", "tolvek_x_speed", "tolvek_x_moving_distance"}},
                      HintCase{"Short", "hlep", Names{"help", "sim_help"}},
                      HintCase{"TooFar", "xyzzy", Names{}}, HintCase{"Empty", "", Names{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditDistance, CountsEachStep) {
  EXPECT_EQ(tolvek_sim::editDistance("", "abc"), 3u);
  EXPECT_EQ(tolvek_sim::editDistance("abc", ""), 3u);
  EXPECT_EQ(tolvek_sim::editDistance("abc", "abc"), 0u);
  // Two neighbouring letters swapped count as one step; as two replacements they would count 2.
  EXPECT_EQ(tolvek_sim::editDistance("abc", "acb"), 1u);
  // Three steps: k becomes s, e becomes i, and g is added.
  EXPECT_EQ(tolvek_sim::editDistance("kitten", "sitting"), 3u);
  // All five letters differ in case, and the distance is still 0.
  EXPECT_EQ(tolvek_sim::editDistance("Place", "pLACE"), 0u);
}

TEST(DidYouMean, ListsTheNames) {
  EXPECT_EQ(tolvek_sim::didYouMean("ab", {"ab1", "ab2", "ab3"}), "; did you mean ab1, ab2 or ab3?");
  // Both letters of "ab" would have to change to give "xy". That is too far, and the empty result
  // adds nothing to the message it is appended to.
  EXPECT_EQ(tolvek_sim::didYouMean("ab", {"xy"}), "");
}

}  // namespace
}  // namespace tolvek::test
