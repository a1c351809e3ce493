// The command line as tolvek-sim reads it, and the README's synopsis of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/Options.h"

namespace tolvek::test {
namespace {

/// Standard error after a wrong command line.
std::string usageError(const std::string& message) {
  // This is the whole text, newlines included, because the cases compare standard error in full.
  return "tolvek-sim: " + message + "\ntry 'tolvek-sim --help'\n";
}

struct CommandLineCase {
  const char* name;
  /// Run in the test's folder, which holds the scripts s.txt (2 ticks) and -dash.txt (3).
  std::vector<std::string> args;
  int status;
  // Empty in the cases that run their script, so a stray warning fails them too.
  std::string err;                 ///< all of standard error
  std::string out;                 ///< a line the log must hold, or empty
  // Listed in sorted order, as the test sorts what it finds. An empty list also shows that a
  // refused command line left no output behind.
  std::vector<std::string> files;  ///< what the run leaves in the folder beside the scripts
  // Last and with a default, so that only the cases that read standard input, or could come to
  // read it, need to give it.
  std::string input = "";          ///< standard input
  friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLine : public SimulatorTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, Run) {
  const CommandLineCase& c = GetParam();
  // The scripts differ in their number of ticks, so the summary tells which one ran: 2 for this
  // one, 3 for -dash.txt, and 4 for the text given on standard input.
  write("s.txt", "sim_tick 2\n");
  write("-dash.txt", "sim_tick 3\n");
  const auto previous = std::filesystem::current_path();
  // The cases name their files without a folder, so the run has to start in the one that holds
  // them.
  std::filesystem::current_path(folder);
  const SimRun run = runSim(c.args, c.input);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(previous);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.err, c.err);
  if (!c.out.empty()) {
    // The newline after the expected text keeps a longer line from passing for it.
    EXPECT_NE(run.out.find(c.out + "\n"), std::string::npos) << run.out;
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "s.txt" && name != "-dash.txt") files.push_back(name);
  }
  // A directory iterator gives its entries in no particular order.
  std::sort(files.begin(), files.end());
  // Equality fails on a missing file and on an unwanted one alike: of "--trace a.jsonl
  // --trace=b.jsonl", b.jsonl alone may be left.
  EXPECT_EQ(files, c.files);
  // Catches an output option that took the script's name for its value, as "--trace= s.txt" would
  // if the empty value were passed over.
  EXPECT_EQ(read("s.txt"), "sim_tick 2\n") << "a script is never written";
}

// The times in these summaries fit 120 ticks a second: 2 / 120 is 0.017, shown as 0.02, and 4 /
// 120 is 0.033, shown as 0.03.
const std::string kTwoTicks = "summary: 2 ticks (0.02 s), 2 frames, 0 bounces, 0 errors";
const std::string kThreeTicks = "summary: 3 ticks (0.03 s), 3 frames, 0 bounces, 0 errors";
const std::string kFourTicks = "summary: 4 ticks (0.03 s), 4 frames, 0 bounces, 0 errors";

// Status 2 marks a command line that is refused, or a script that cannot be read, and goes with a
// message on standard error. The first wrong option decides: "--frob --help" is an error and
// prints no help.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        CommandLineCase{
            "ValueAfterEquals", {"--trace=t.jsonl", "s.txt"}, 0, "", kTwoTicks, {"t.jsonl"}},
        CommandLineCase{
            "ValueAfterTheOption", {"--trace", "t.jsonl", "s.txt"}, 0, "", kTwoTicks, {"t.jsonl"}},
        CommandLineCase{
            "OptionsAfterTheScript", {"s.txt", "--csv", "w.csv"}, 0, "", kTwoTicks, {"w.csv"}},
        CommandLineCase{"ValueAfterEqualsMayStartWithADash",
                        {"--trace=-t.jsonl", "s.txt"},
                        0,
                        "",
                        kTwoTicks,
                        {"-t.jsonl"}},
        CommandLineCase{"LastOfTheSameOptionCounts",
                        {"--trace", "a.jsonl", "--trace=b.jsonl", "s.txt"},
                        0,
                        "",
                        kTwoTicks,
                        {"b.jsonl"}},
        CommandLineCase{"ValueThatIsAnOption",
                        {"--trace", "--quiet", "s.txt"},
                        2,
                        usageError("the option --trace needs a value"),
                        "",
                        {}},
        CommandLineCase{"ValueThatIsTheEndOfOptions",
                        {"--trace", "--", "s.txt"},
                        2,
                        usageError("the option --trace needs a value"),
                        "",
                        {}},
        CommandLineCase{"MissingValue",
                        {"s.txt", "--csv"},
                        2,
                        usageError("the option --csv needs a value"),
                        "",
                        {}},
        CommandLineCase{"EmptyValue",
                        {"--plot", "", "s.txt"},
                        2,
                        usageError("the option --plot needs a value"),
                        "",
                        {}},
        // Not the next argument, which would write the trace over the script.
        CommandLineCase{"EmptyValueAfterEquals",
                        {"--trace=", "s.txt"},
                        2,
                        usageError("the option --trace needs a value"),
                        "",
                        {}},
        CommandLineCase{"FlagGivenAValue",
                        {"--quiet=1", "s.txt"},
                        2,
                        usageError("the option --quiet takes no value, not \"1\""),
                        "",
                        {}},
        CommandLineCase{"NegativeFlagGivenAValue",
                        {"--no-timing=false", "s.txt"},
                        2,
                        usageError("the option --no-timing takes no value, not \"false\""),
                        "",
                        {}},
        CommandLineCase{"MistypedOption",
                        {"--setings", "x.cfg", "s.txt"},
                        2,
                        usageError("there is no option --setings; did you mean --settings?"),
                        "",
                        {}},
        CommandLineCase{"MistypedOptionWithItsValue",
                        {"--trcae=t.jsonl", "s.txt"},
                        2,
                        usageError("there is no option --trcae; did you mean --trace?"),
                        "",
                        {}},
        // Both begin with what was typed.
        CommandLineCase{
            "OptionCutShort",
            {"--trac", "t.jsonl", "s.txt"},
            2,
            usageError("there is no option --trac; did you mean --trace or --trace-only?"),
            "",
            {}},
        CommandLineCase{"OneDashForTwo",
                        {"-quiet", "s.txt"},
                        2,
                        usageError("there is no option -quiet; did you mean --quiet?"),
                        "",
                        {}},
        CommandLineCase{"TwoScripts",
                        {"s.txt", "s.txt"},
                        2,
                        usageError("only one SCRIPT may be given, not also \"s.txt\""),
                        "",
                        {}},
        CommandLineCase{"TwoScriptsAroundTheEndOfOptions",
                        {"s.txt", "--", "-dash.txt"},
                        2,
                        usageError("only one SCRIPT may be given, not also \"-dash.txt\""),
                        "",
                        {}},
        CommandLineCase{"EndOfOptions", {"--", "-dash.txt"}, 0, "", kThreeTicks, {}},
        CommandLineCase{"EndOfOptionsAfterAValue",
                        {"--trace", "t.jsonl", "--", "-dash.txt"},
                        0,
                        "",
                        kThreeTicks,
                        {"t.jsonl"}},
        CommandLineCase{"UnknownOptionAfterTheEndOfOptionsIsTheScript",
                        {"--", "--frob"},
                        2,
                        "tolvek-sim: cannot read the script \"--frob\": there is no such file\n",
                        "",
                        {}},
        CommandLineCase{"DashIsStandardInput", {"-"}, 0, "", kFourTicks, {}, "sim_tick 4\n"},
        CommandLineCase{
            "DashAfterTheEndOfOptions", {"--", "-"}, 0, "", kFourTicks, {}, "sim_tick 4\n"},
        CommandLineCase{
            "ShortHelp", {"-h"}, 0, "", "usage: tolvek-sim [options] [--demo | SCRIPT]", {}},
        CommandLineCase{"HelpAfterAWrongOption",
                        {"--frob", "--help"},
                        2,
                        usageError("there is no option --frob"),
                        "",
                        {}},
        // A port is a whole number from 0 to 65535, refused before anything is served (and a
        // port taken wrongly ends at the script's exit, rather than serving on).
        CommandLineCase{"PortPastTheHighest",
                        {"--serve", "--port", "65536", "-"},
                        2,
                        usageError("--port: \"65536\" is not a port from 0 to 65535"),
                        "",
                        {},
                        "exit\n"},
        CommandLineCase{"PortBelowZero",
                        {"--serve", "--port", "-1", "-"},
                        2,
                        usageError("--port: \"-1\" is not a port from 0 to 65535"),
                        "",
                        {},
                        "exit\n"},
        CommandLineCase{"PortWithAFraction",
                        {"--serve", "--port", "8080.5", "-"},
                        2,
                        usageError("--port: \"8080.5\" is not a port from 0 to 65535"),
                        "",
                        {},
                        "exit\n"},
        // Past an int's range, which has no whole part to cast to.
        CommandLineCase{"PortPastAnyWholeNumber",
                        {"--serve", "--port", "1e300", "-"},
                        2,
                        usageError("--port: \"1e300\" is not a port from 0 to 65535"),
                        "",
                        {},
                        "exit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/// A --port as typed, and the port it names.
struct PortCase {
  const char* name;
  const char* given;
  // Sixteen bits hold exactly the ports from 0 to 65535.
  std::uint16_t port;
};

// These cases call the parser alone, so they need neither the simulator's fixture nor a folder.
class PortOption : public ::testing::TestWithParam<PortCase> {};

// The port listened on is the number checked, however it is written.
TEST_P(PortOption, IsTheNumberItWasCheckedAs) {
  std::string error;
  const std::optional<tolvek_sim::Options> options =
      tolvek_sim::parseOptions({"--serve", "--port", GetParam().given}, error);
  // A refusal has to end the test here, with the parser's message, because the next line reads
  // through the optional.
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->portNumber, GetParam().port);
}

// A reader that stopped at the first character that is no digit would make 1 of "1e3". "8081.0" is
// a whole number and passes, where "8080.5" is refused; 0 and 65535 are the two ends of the range.
INSTANTIATE_TEST_SUITE_P(Options, PortOption,
                         ::testing::Values(PortCase{"Plain", "8080", 8080},
                                           PortCase{"WithAnExponent", "1e3", 1000},
                                           PortCase{"WithADecimalPoint", "8081.0", 8081},
                                           PortCase{"TheHighest", "65535", 65535},
                                           PortCase{"Zero", "0", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The size counts bytes, so a character outside ASCII would count for more than the one column it
// fills.
TEST(Help, FitsEightyColumns) {
  std::istringstream help(tolvek_sim::helpText());
  for (std::string line; std::getline(help, line);) {
    // The 80th column stays empty, for consoles that wrap as soon as it is written.
    EXPECT_LT(line.size(), 80u) << line;
  }
}

/// The synopsis under "## tolvek-sim" in the README: the fenced block of the program's
/// command line.
std::string readmeSynopsis() {
  std::ifstream in(std::filesystem::path(TOLVEK_SOURCE_DIR) / "README.md", std::ios::binary);
  const std::string readme{std::istreambuf_iterator<char>(in), {}};
  // The newlines on both sides tie the match to a whole heading line, so a longer heading that
  // merely starts this way is not taken.
  const std::size_t section = readme.find("\n## tolvek-sim\n");
  // An empty result means that nothing was found; the test below turns it into a failure that says
  // so.
  if (section == std::string::npos) return "";
  // The start of the command line is part of what is searched for, so other fenced blocks in the
  // section are passed over.
  const std::string fence = "\n```\ntolvek-sim [--plugin PATH]";
  const std::size_t start = readme.find(fence, section);
  // One past the section's start, or the search would find this section's own heading again. In
  // the last section the result is npos, the largest value, and the comparison below then lets any
  // block through.
  const std::size_t nextSection = readme.find("\n## ", section + 1);
  // A block that starts after the next heading belongs to another section.
  if (start == std::string::npos || start > nextSection) return "";
  // Searched from behind the opening fence, which would otherwise match as its own end.
  const std::size_t end = readme.find("\n```", start + fence.size());
  // The 5 characters skipped are the newline, three backticks and newline of the opening fence, so
  // the text begins at "tolvek-sim" and stops before the newline of the closing one.
  return readme.substr(start + 5, end - (start + 5));
}

TEST(Readme, SynopsisHasTheOptionsTheProgramHas) {
  const std::string synopsis = readmeSynopsis();
  ASSERT_FALSE(synopsis.empty()) << "no synopsis under \"## tolvek-sim\" in README.md";
  // A set, since the order of the options and a second mention of one do not matter.
  std::set<std::string> documented;
  // Two dashes and a small letter, then as many letters and dashes as follow: "--trace-only" is
  // taken whole, not as "--trace", and a bare "--" does not match.
  const std::regex option("--[a-z][a-z-]*");
  // The iterator refers to the text and the expression without copying them, so both are named
  // variables that outlive the loop.
  for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option);
       it != std::sregex_iterator(); ++it) {
    documented.insert(it->str());
  }
  // Kept in a variable, so that both iterators below come from the same vector.
  const std::vector<std::string> names = tolvek_sim::optionNames();
  // Comparing the sets finds an option the README leaves out as well as one that the program does
  // not have.
  EXPECT_EQ(documented, std::set<std::string>(names.begin(), names.end())) << synopsis;
}

/// The plug-in a run loads without --plugin, in the folders of an install: beside the program
/// first, then where an install puts it, the first of them when neither is there.
class PluginLookup : public SimulatorTest {
 protected:
  /// The library file of the plug-in at `place`, made there.
  void makePlugin(const std::filesystem::path& place) {
    // Opening a file for writing does not make its folders.
    std::filesystem::create_directories(place.parent_path());
    // `place` has no extension, and libraryFile() gives the name on disk. The stream is a
    // temporary, so the file is written and closed by the end of the statement, before a lookup
    // runs.
    std::ofstream(testhost::libraryFile(place)) << "a library";
  }
};

// The steps build on each other, as no file is removed between them: first no library, then the
// installed one, then both, and at last a path given by name. Changing their order would change
// what each one shows.
TEST_F(PluginLookup, BesideTheProgramThenWhereAnInstallPutsIt) {
  const std::filesystem::path program = folder / "bin";
  const std::filesystem::path beside = program / "tolvekPlugin";
  std::filesystem::create_directories(program);
  // Default options name no plug-in, which is what sets off the lookup.
  const tolvek_sim::Options none;
  // No library exists yet, so the answer is the first place.
  EXPECT_EQ(tolvek_sim::pluginOf(none, program), beside);
#if defined(_WIN32)
  EXPECT_EQ(tolvek_sim::pluginPlaces(program), std::vector{beside});
#else
  // An install has lib next to bin, so this place is found from the program's folder by way of its
  // parent.
  const std::filesystem::path installed = folder / "lib" / "tolvek" / "tolvekPlugin";
  // The extra parentheses keep the macro from splitting its arguments at the comma within the
  // braces.
  EXPECT_EQ(tolvek_sim::pluginPlaces(program), (std::vector{beside, installed}));
  // The hint gives the names of the library files on disk, while the places themselves carry no
  // extension.
  EXPECT_EQ(tolvek_sim::missingPluginHint(none, program),
            "looked for the plug-in at \"" + testhost::libraryFile(beside).string() +
                "\", beside tolvek-sim, and at \"" + testhost::libraryFile(installed).string() +
                "\", where an install puts it; --plugin PATH loads it from elsewhere");
  makePlugin(installed);
  // The first place is still empty, so the second one is taken.
  EXPECT_EQ(tolvek_sim::pluginOf(none, program), installed);
  // With a library found there is nothing to explain, and the hint is empty.
  EXPECT_EQ(tolvek_sim::missingPluginHint(none, program), "");
#endif
  makePlugin(beside);
  // Both libraries are there now, and the one beside the program wins.
  EXPECT_EQ(tolvek_sim::pluginOf(none, program), beside);
  tolvek_sim::Options named;
  named.plugin = folder / "elsewhere";
  // A path given by name is returned as it stands, although no file was made there and both usual
  // places hold one.
  EXPECT_EQ(tolvek_sim::pluginOf(named, program), folder / "elsewhere");
}

}  // namespace
}  // namespace tolvek::test
