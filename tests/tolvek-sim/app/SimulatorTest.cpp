// tolvek-sim's runs as a person sees them: exit statuses, errors named by line, the log, its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/platform/FileUrl.h"

namespace tolvek::test {
namespace {

/// Where `text` holds a control character other than a line's end, or npos.
std::size_t rawControl(const std::string& text) {
  // Returns the position of the first offending byte, not just whether there is one. Empty text
  // gives npos, so a stream that stayed silent passes.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte such as 0xc3 is negative and would count as below 0x20. The
    // cast keeps the bytes of UTF-8 names, all 0x80 or above, out of the control range.
    const auto byte = static_cast<unsigned char>(text[i]);
    // The line end is the one exception: a tab, a carriage return or an escape that reaches the
    // output is reported, and so is 0x7f, which lies above the printable characters.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return i;
  }
  return std::string::npos;
}

// One run of the program and what must come of it. A case fills in just the streams it cares
// about; the status is compared in each case.
struct StatusCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> args;  ///< "-" reads the script from standard input
  std::string script;
  int status;
  // Run adds a newline before it searches, so the text must reach the end of a log line, though it
  // may start in the middle of one. It may also span lines: the clamp case holds a notice and the
  // value printed after it.
  std::string out;  ///< a line the log must hold, or empty
  // Searched for as it stands, with no newline added, so a fragment such as "--trace needs a
  // value" is enough. A case that must pin the end of the line writes its own newline.
  std::string err;  ///< a text standard error must hold, or empty
  // GoogleTest finds this through the argument's type and prints the name for a failed case, in
  // place of a dump of the fields.
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class ExitStatus : public SimulatorTest, public ::testing::WithParamInterface<StatusCase> {};

// Passes the case's arguments and script to runSim and compares the result. The checks are all
// EXPECT, so one failed case shows a wrong status and a wrong message together.
TEST_P(ExitStatus, Run) {
  const StatusCase& c = GetParam();
  const SimRun run = runSim(c.args, c.script);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  // The guard is needed: an empty expectation with the newline added would still demand at least
  // one line end in the log, which a run refused for its command line need not have.
  if (!c.out.empty()) {
    EXPECT_NE(run.out.find(c.out + "\n"), std::string::npos) << run.out;
  }
  if (!c.err.empty()) {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // Checked for each case, not just those with odd names. The cases that put escape, bell or
  // line-end characters into a file or option name would fail here if either stream passed such a
  // character on raw; a forged line made with a newline is caught by the text the case expects
  // instead.
  EXPECT_EQ(rawControl(run.out), std::string::npos) << run.out;
  EXPECT_EQ(rawControl(run.err), std::string::npos) << run.err;
}

// The arguments of a run whose script comes from the case's script field.
const std::vector<std::string> kStdin{"-"};
/// Where a run looks for the plug-in /no/such/tolvekPlugin.so: that path made absolute, which
/// on Windows gives it a drive.
const std::string kNoSuchPlugin = testhost::libraryFile("/no/such/tolvekPlugin.so").string();
/// The first line of --version: the project's version and the commit built, if any.
const std::string kVersionLine =
    std::string("tolvek-sim ") + tolvek_sim::kVersion +
    (*tolvek_sim::kRevision != '\0' ? std::string(" (") + tolvek_sim::kRevision + ")" : "");

INSTANTIATE_TEST_SUITE_P(
    Runs, ExitStatus,
    ::testing::Values(
        StatusCase{"EveryLineUnderstood", kStdin, "tolvek_x_size 1001\ntolvek_x_size\n", 0,
                   "tolvek_x_size \"1001\"", ""},
        StatusCase{"CommentsAndBlankLines", kStdin, "# a comment\n\n   \n\t\n", 0,
                   "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 0 errors", ""},
        StatusCase{
            "UnknownWordAndTheScriptGoesOn", kStdin, "tolvek_place\nfoo bar\nsim_tick\n", 1,
            "<stdin>:2: error: there is no setting or command named \"foo\"; help lists them all",
            ""},
        StatusCase{"ScriptGoesOnAfterAnError", kStdin, "foo\nsim_tick 3\n", 1,
                   "summary: 3 ticks (0.03 s), 3 frames, 0 bounces, 1 error", ""},
        StatusCase{
            "RefusedValue", kStdin, "tolvek_x_size wide\n", 1,
            "<stdin>:1: error: tolvek_x_size: \"wide\" is not a number; it takes numbers from "
            "10 to 8000 and keeps \"1000\"",
            ""},
        StatusCase{"ChangeHandlerThrows", kStdin, "\ntolvek_move_center x\n", 1,
                   "<stdin>:2: error: tolvek_move_center: \"x\" has no whole amount after the "
                   "axis letter; write it as x 300",
                   ""},
        StatusCase{"QuotedValue", kStdin, "tolvek_move_center \"  x 300  \"\ntolvek_move_center\n",
                   0, "tolvek_move_center \"  x 300  \"", ""},
        StatusCase{"UnclosedQuote", kStdin, "tolvek_move_center \"x 3\n", 1,
                   "<stdin>:1: error: a double quote is not closed", ""},
        StatusCase{"SimCommandUsage", kStdin, "sim_ball 1 2\n", 1,
                   "<stdin>:1: error: sim_ball: got 2 arguments; usage: sim_ball X Y Z VX VY VZ "
                   "[WX WY WZ] | none",
                   ""},
        StatusCase{"OneArgumentIsCountedAsOne", kStdin, "sim_canvas 5\n", 1,
                   "<stdin>:1: error: sim_canvas: got 1 argument; usage: sim_canvas W H", ""},
        StatusCase{"ExtraArgumentsToASimCommand", kStdin, "sim_frame extra\n", 1,
                   "<stdin>:1: error: sim_frame: takes no arguments, got 1", ""},
        StatusCase{"ExtraArgumentsToAPluginCommand", kStdin, "tolvek_place now\nsim_frame\n", 1,
                   "summary: 0 ticks (0.00 s), 1 frame, 0 bounces, 1 error", ""},
        StatusCase{"ExtraArgumentsNamed", kStdin, "tolvek_deactivate a b\n", 1,
                   "<stdin>:1: error: tolvek_deactivate: takes no arguments, got 2", ""},
        StatusCase{"WholeNumberOutOfRange", kStdin, "sim_tick -5\n", 1,
                   "<stdin>:1: error: sim_tick: argument 1 (N), \"-5\", is out of range; it takes "
                   "whole numbers from 0 to 1000000000000",
                   ""},
        StatusCase{
            "WholeNumberBeyond64Bits", kStdin, "sim_tick 99999999999999999999\n", 1,
            "<stdin>:1: error: sim_tick: argument 1 (N), \"99999999999999999999\", is out of "
            "range; it takes whole numbers from 0 to 1000000000000",
            ""},
        // A time runs the ticks of that many seconds, to the nearest: 0.7 s is 83.99999
        // ticks in single precision, 0.013 s 1.56, 0.011 s 1.32 and 0.004 s 0.48.
        StatusCase{"SecondsAsTheHelpTells", kStdin, "sim_tick 2.5s\n", 0,
                   "summary: 300 ticks (2.50 s), 300 frames, 0 bounces, 0 errors", ""},
        StatusCase{"SecondsJustBelowAWholeTickRoundUp", kStdin, "sim_tick 0.7s\n", 0,
                   "summary: 84 ticks (0.70 s), 84 frames, 0 bounces, 0 errors", ""},
        StatusCase{"SecondsPastHalfATickRoundUp", kStdin, "sim_tick 0.013s\n", 0,
                   "summary: 2 ticks (0.02 s), 2 frames, 0 bounces, 0 errors", ""},
        StatusCase{"SecondsShortOfHalfATickRoundDown", kStdin, "sim_tick 0.011s\nsim_tick 0.004s\n",
                   0, "summary: 1 tick (0.01 s), 1 frame, 0 bounces, 0 errors", ""},
        StatusCase{"PrintShowsTheBoxAsItStandsAfterAShift", kStdin,
                   "tolvek_place\nsim_tick 600\ntolvek_move_center x 300\nsim_print\n", 0,
                   "box on, drawn at tick 600 (5.00 s) from (-200, -500, 17) to (800, 500, 1017), "
                   "centre (300, 0, 517), standing; no bounce yet",
                   ""},
        StatusCase{"AFractionOfTicksPointsToSeconds", kStdin, "sim_tick 2.5\nsim_tick 7\n", 1,
                   "<stdin>:1: error: sim_tick: argument 1 (N), \"2.5\", is not a whole number; it "
                   "takes whole numbers from 0 to 1000000000000, or seconds with an s after them: "
                   "\"2.5s\"",
                   ""},
        StatusCase{"NegativeSeconds", kStdin, "sim_tick -1s\n", 1,
                   "<stdin>:1: error: sim_tick: argument 1 (N), \"-1s\", is out of range; it takes "
                   "numbers from 0 to 8000000000 seconds",
                   ""},
        StatusCase{"SecondsBeyondTheMostTicks", kStdin, "sim_tick 9e9s\n", 1,
                   "<stdin>:1: error: sim_tick: argument 1 (N), \"9e9s\", is out of range; it "
                   "takes numbers from 0 to 8000000000 seconds",
                   ""},
        StatusCase{
            "NotAWholeNumber", kStdin, "sim_canvas 640 1.5\n", 1,
            "<stdin>:1: error: sim_canvas: argument 2 (H), \"1.5\", is not a whole number; it "
            "takes whole numbers from 1 to 16384",
            ""},
        StatusCase{"NotANumberNamesItsArgument", kStdin, "sim_ball 1 2 abc 0 0 0\n", 1,
                   "<stdin>:1: error: sim_ball: argument 3 (Z), \"abc\", is not a number; it takes "
                   "numbers from -1000000 to 1000000",
                   ""},
        StatusCase{"FiniteButOutOfRange", kStdin, "sim_gravity 1e40\n", 1,
                   "<stdin>:1: error: sim_gravity: argument 1 (G), \"1e40\", is out of range; it "
                   "takes numbers from -100000 to 100000",
                   ""},
        StatusCase{"NotFinite", kStdin, "sim_car 0 inf 0\n", 1,
                   "<stdin>:1: error: sim_car: argument 2 (Y), \"inf\", is not a finite number; it "
                   "takes numbers from -1000000 to 1000000",
                   ""},
        StatusCase{"OutOfItsOwnRange", kStdin, "sim_fps 200\n", 1,
                   "<stdin>:1: error: sim_fps: argument 1 (F), \"200\", is out of range; it takes "
                   "numbers from 0 to 120",
                   ""},
        StatusCase{"FieldOfView", kStdin, "sim_camera 1 2 3 4 5 6 180\n", 1,
                   "<stdin>:1: error: sim_camera: argument 7 (FOV), \"180\", is out of range; it "
                   "takes numbers from 1 to 179",
                   ""},
        StatusCase{"NeitherZeroNorOne", kStdin, "sim_freeplay 2\n", 1,
                   "<stdin>:1: error: sim_freeplay: argument 1, \"2\", is neither 0 nor 1", ""},
        StatusCase{"ClampIsANoticeOnce", kStdin, "tolvek_x_size 99999\ntolvek_x_size\n", 0,
                   "<stdin>:1: tolvek_x_size: 99999 is above its maximum 8000; it is now 8000\n"
                   "tolvek_x_size \"8000\"",
                   ""},
        StatusCase{"CountsAgreeWithTheirNumber", kStdin,
                   "tolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick\nfoo\n", 1,
                   "summary: 1 tick (0.01 s), 1 frame, 1 bounce, 1 error", ""},
        StatusCase{"CameraThatCannotLook", kStdin, "sim_camera 1 2 3 1 2 3\n", 1,
                   "<stdin>:1: error: sim_camera: the camera cannot look at its own position", ""},
        StatusCase{"Help", {"--help"}, "", 0, "usage: tolvek-sim [options] [--demo | SCRIPT]", ""},
        StatusCase{"MissingPlugin",
                   {"--plugin", "/no/such/tolvekPlugin.so", "-"},
                   "",
                   2,
                   "",
                   "tolvek-sim: cannot load the plug-in \"/no/such/tolvekPlugin.so\": there is no "
                   "such file\ntolvek-sim: looked for the plug-in at \"" +
                       kNoSuchPlugin + "\"; --plugin PATH loads it from elsewhere\n"},
        StatusCase{"Version",
                   {"--version"},
                   "",
                   0,
                   "plug-in: Tolvek plugin 1.0 (tolvekPlugin, API build 95)",
                   ""},
        StatusCase{"VersionWithoutThePlugin",
                   {"--plugin", "/no/such/tolvekPlugin.so", "--version"},
                   "",
                   2,
                   kVersionLine,
                   "cannot load the plug-in \"/no/such/tolvekPlugin.so\": there is no such "
                   "file\ntolvek-sim: looked for the plug-in at \"" +
                       kNoSuchPlugin + "\"; --plugin PATH loads it from elsewhere\n"},
        StatusCase{"UnknownOption",
                   {"--frob"},
                   "",
                   2,
                   "",
                   "tolvek-sim: there is no option --frob\ntry 'tolvek-sim --help'\n"},
        StatusCase{"MistypedOption",
                   {"--verison"},
                   "",
                   2,
                   "",
                   "there is no option --verison; did you mean --version?\n"},
        StatusCase{"OptionWithoutValue", {"--trace"}, "", 2, "", "--trace needs a value"},
        StatusCase{"TwoScripts", {"a.txt", "b.txt"}, "", 2, "", "only one SCRIPT"},
        StatusCase{"WithoutAScriptStandardInputIsTheScript",
                   {},
                   "tolvek_x_size 1001\ntolvek_x_size\n",
                   0,
                   "tolvek_x_size \"1001\"",
                   ""},
        StatusCase{"TheDemoTakesNoScript",
                   {"--demo", "a.txt"},
                   "",
                   2,
                   "",
                   "--demo runs the built-in demo, and takes no SCRIPT"},
        StatusCase{"MissingScript",
                   {"/no/such/script.txt"},
                   "",
                   2,
                   "",
                   "cannot read the script \"/no/such/script.txt\": there is no such file"},
        StatusCase{"ScriptNameShownEscaped",
                   {"/no/such/s\x1b[31m\x07\xff.txt"},
                   "",
                   2,
                   "",
                   "tolvek-sim: cannot read the script \"/no/such/s\\x1b[31m\\x07\\xff.txt\": "},
        StatusCase{"CheckedOutputNameIsOneLine",
                   {"--svg", "/no/such/p\x1b[2J\nerror: forged.svg", "-"},
                   "",
                   2,
                   "",
                   "tolvek-sim: the picture \"/no/such/p\\x1b[2J\\nerror: forged.svg\" cannot be "},
        StatusCase{"PluginNameShownEscaped",
                   {"--plugin", "/no/such/\x1b[31m\x07.so", "-"},
                   "",
                   2,
                   "",
                   "tolvek-sim: cannot load the plug-in \"/no/such/\\x1b[31m\\x07.so\": "},
        StatusCase{"OptionShownEscaped",
                   {"--fr\x1b]0;title\x07ob"},
                   "",
                   2,
                   "",
                   "there is no option --fr\\x1b]0;title\\x07ob"},
        StatusCase{"TraceOnlyAnUnknownName",
                   {"--trace", "/dev/null", "--trace-only", "line,SetVelocty", "-"},
                   "",
                   2,
                   "",
                   "--trace-only: there is no operation or event \"SetVelocty\" in the trace; "
                   "it has registerCvar,"},
        StatusCase{"TraceOnlyAnEmptyName",
                   {"--trace", "/dev/null", "--trace-only=line,,frame", "-"},
                   "",
                   2,
                   "",
                   "--trace-only: an empty name in the list"},
        StatusCase{"TraceOnlyWithoutTrace",
                   {"--trace-only", "line", "-"},
                   "",
                   2,
                   "",
                   "--trace-only chooses records of the trace, and needs --trace"},
        StatusCase{"UnwritableTrace",
                   {"--trace", "/no/such/folder/t.jsonl", "-"},
                   "",
                   2,
                   "",
                   "the trace \"/no/such/folder/t.jsonl\" cannot be written: there is no folder "
                   "\"/no/such/folder\""}),
    [](const auto& info) { return std::string(info.param.name); });

/// A time for sim_tick that is refused: the refusal names the word as typed, shown once.
struct TimeWordCase {
  const char* name;
  // Goes into the script without quotes, so it must hold no space: the line would then have two
  // arguments and be refused for another reason.
  std::string word;
  // Bytes that are control characters or not valid UTF-8 appear as \x and two digits, while valid
  // UTF-8 stays. A typed backslash is doubled, so the typed text 1\x1bs is shown as 1\\x1bs and
  // cannot be mistaken for an escaped byte.
  std::string shown;    ///< the word as the refusal quotes it
  // Tells apart three refusals: text that does not parse, a value that is not finite, such as nan,
  // and a number outside the range. 1e999 belongs to the last, although no float can hold it.
  std::string problem;  ///< what is wrong with it
  friend void PrintTo(const TimeWordCase& c, std::ostream* os) { *os << c.name; }
};

class OddTimeWord : public SimulatorTest, public ::testing::WithParamInterface<TimeWordCase> {};

TEST_P(OddTimeWord, IsRefusedByWhatWasTypedAndTheLinesGoOn) {
  const TimeWordCase& c = GetParam();
  const SimRun run = runScript("sim_tick " + c.word + "\nsim_tick 1s\n");
  EXPECT_EQ(run.status, 1);
  // Matches from the line number to the newline, so a word that was repeated, cut short or
  // followed by extra text in the message would fail.
  EXPECT_NE(run.out.find("<stdin>:1: error: sim_tick: argument 1 (N), \"" + c.shown + "\", " +
                         c.problem + "; it takes numbers from 0 to 8000000000 seconds\n"),
            std::string::npos)
      << run.out;
  // The exact count shows that the refused line ran nothing: 1 second is 120 ticks, and a word
  // such as 18 followed by bad bytes, if read as far as its digits, would add to them.
  EXPECT_NE(run.out.find("summary: 120 ticks (1.00 s), 120 frames, 0 bounces, 1 error\n"),
            std::string::npos)
      << run.out;
}

// In these literals a hex escape takes in all the hex digits that follow it. The words work
// because s is not one; a letter from a to f straight after an escape would become part of the
// byte and needs a split literal.
INSTANTIATE_TEST_SUITE_P(
    Words, OddTimeWord,
    ::testing::Values(
        TimeWordCase{"NotUtf8AfterDigits", "18\xcf\xcfs", "18\\xcf\\xcfs", "is not a number"},
        TimeWordCase{"LoneByteNotUtf8", "\xffs", "\\xffs", "is not a number"},
        TimeWordCase{"Escape", "\x1bs", "\\x1bs", "is not a number"},
        TimeWordCase{"Bell", "1\x07s", "1\\x07s", "is not a number"},
        TimeWordCase{"Utf8KeptAsItIs", "2\xc3\xa9s", "2\xc3\xa9s", "is not a number"},
        TimeWordCase{"Backslash", "1\\x1bs", "1\\\\x1bs", "is not a number"},
        TimeWordCase{"EmptyNumber", "s", "s", "is not a number"},
        TimeWordCase{"TwoUnits", "2.5ss", "2.5ss", "is not a number"},
        TimeWordCase{"BeyondEveryFloat", "1e999s", "1e999s", "is out of range"},
        TimeWordCase{"NotFinite", "nans", "nans", "is not a finite number"},
        TimeWordCase{"Negative", "-1s", "-1s", "is out of range"},
        TimeWordCase{"AboveTheMost", "9e9s", "9e9s", "is out of range"},
        // The nearest float above the most.
        TimeWordCase{"OneFloatAboveTheMost", "8000001024s", "8000001024s", "is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// Windows takes no control character in a file's name.
TEST_F(SimulatorTest, NamesTheLogShowsAreEscapedOnTheirWayOut) {
  // The expected texts below pass the already escaped name to path(), so they rely on the test
  // folder's own path holding nothing that needs escaping.
  const std::string picture = path("p\x1b[31mred\x07.svg");
  const std::string missing = path("n\x1bo\xff.txt");
  // Valid UTF-8 of two and four bytes a character, which must come out unchanged where the lone
  // 0xff in the name above is escaped.
  const std::string unicode = path("\xc3\xa9\xf0\x9f\x99\x82.svg");
  // The names are quoted in the script. The source line fails because its file does not exist, and
  // the picture after it must still be written, so this one run shows escaping in both a notice
  // and an error.
  const SimRun run = runScript("sim_svg \"" + picture + "\"\nsource \"" + missing +
                               "\"\nsim_svg \"" + unicode + "\"\n");
  EXPECT_NE(run.out.find("picture: " + path("p\\x1b[31mred\\x07.svg") + "\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("<stdin>:2: error: source: cannot read \"" + path("n\\x1bo\\xff.txt") +
                         "\": there is no such file\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("picture: " + unicode + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(rawControl(run.out), std::string::npos) << run.out;
  // Shown escaped, kept as typed.
  EXPECT_TRUE(std::filesystem::exists(picture));
}
#endif

TEST_F(SimulatorTest, HelpNamesEveryOption) {
  const std::string usage = runSim({"--help"}).out;
  for (const char* option : {"--plugin PATH", "--trace FILE", "--svg FILE", "--settings FILE",
                             "--no-timing", "--quiet", "--version", "-h, --help"}) {
    // The newline and two spaces before the option and the space after it tie the match to an
    // entry at the start of its own line. A mention of --quiet inside another option's description
    // would not do.
    EXPECT_NE(usage.find("\n  " + std::string(option) + " "), std::string::npos) << option;
  }
}

TEST_F(SimulatorTest, ErrorsNameTheScriptAndLineUnlessTyped) {
  write("script.txt", "sim_tick\n\nfoo\n");
  EXPECT_NE(runSim({path("script.txt")}).out.find(path("script.txt") + ":3: error: there is no"),
            std::string::npos);
  // The last argument makes the input count as typed at a terminal. That brings the welcome and
  // the prompt, and leaves the file and line out of errors.
  const SimRun typed = runSim({"-"}, "sim_tick\nfoo\n", false, true);
#if defined(_WIN32)
  // The key that ends console input differs by platform, and the welcome names the right one.
  constexpr const char* kEndOfInput = "Ctrl-Z";
#else
  constexpr const char* kEndOfInput = "Ctrl-D";
#endif
  // The version numbers are spelled out here, unlike in kVersionLine, which takes the program's
  // from kVersion, so a new version has to be entered here by hand.
  const std::string welcome = std::string("tolvek-sim 1.0 with Tolvek plugin 1.0: type help, or ") +
                              "exit (" + kEndOfInput + ") to leave\n";
  EXPECT_TRUE(typed.out.starts_with(welcome)) << typed.out;
  // 81 is 80 columns and the newline, which size() counts too. The present text has 75 characters
  // before its newline.
  EXPECT_LE(welcome.size(), 81u) << "the welcome fits 80 columns";
  // Without a SCRIPT, a person at a terminal gets the console too.
  EXPECT_TRUE(runSim({}, "sim_tick\n", false, true).out.starts_with(welcome));
  // The error follows the prompt directly, because the typed line itself is not part of the
  // captured output.
  EXPECT_NE(typed.out.find("tolvek-sim> error: there is no setting or command named \"foo\""),
            std::string::npos)
      << typed.out;
}

/// Where a script's lines come from.
enum class ScriptWay { StandardInput, Typed, ScriptFile, SourcedFile };

/// The way's name, as the tests' names hold it.
const char* wayName(ScriptWay way) {
  // Indexed by the enumerator's value, so the names must stay in the enum's order. A new way
  // without a name here would read past the end of the array.
  static const char* const kNames[] = {"StandardInput", "Typed", "ScriptFile", "SourcedFile"};
  return kNames[static_cast<int>(way)];
}
void PrintTo(ScriptWay way, std::ostream* os) { *os << wayName(way); }

class LastLineWithoutANewline : public SimulatorTest,
                                public ::testing::WithParamInterface<ScriptWay> {};

// Feeds the same two lines in each of the four ways. A reader that handed on a line only once it
// saw its newline would drop the second and report 2 ticks instead of 5.
TEST_P(LastLineWithoutANewline, Runs) {
  const std::string script = "sim_tick 2\nsim_tick 3";
  SimRun run{};
  switch (GetParam()) {
    case ScriptWay::StandardInput:
      run = runSim({"-"}, script);
      break;
    case ScriptWay::Typed:
      run = runSim({"-"}, script, false, true);
      break;
    case ScriptWay::ScriptFile:
      write("script.txt", script);
      run = runSim({path("script.txt")});
      break;
    // Here both the sourced file and the script that sources it end without a newline. Losing the
    // file's last line would give 12 ticks, and losing the outer one would give 5.
    case ScriptWay::SourcedFile:
      write("script.txt", script);
      run = runScript("source " + path("script.txt") + "\nsim_tick 10");
      break;
  }
  EXPECT_EQ(run.status, 0) << run.out;
  // 2 + 3 from the script, and 10 more from the outer line when it is sourced. The "summary: "
  // before the number in the search keeps 15 from passing for 5.
  const int ticks = GetParam() == ScriptWay::SourcedFile ? 15 : 5;
  EXPECT_NE(run.out.find("summary: " + std::to_string(ticks) + " ticks"), std::string::npos)
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, LastLineWithoutANewline,
                         ::testing::Values(ScriptWay::StandardInput, ScriptWay::Typed,
                                           ScriptWay::ScriptFile, ScriptWay::SourcedFile),
                         [](const auto& info) { return std::string(wayName(info.param)); });

TEST_F(SimulatorTest, LogsEveryVelocityThePluginSets) {
  // The box stands at (0, 0, 517); the ball, 450 above its centre, is thrown back up.
  const SimRun run = runScript("tolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick 2\n");
  // The speed is kept in full, which is the bounce without tolvek_bouncyness changed;
  // SettingsRoundTrip sets that to 0.5 and expects 500 for the same throw. The bounce carries tick
  // 0 because it happens within the first tick, before the count goes up.
  EXPECT_NE(run.out.find(
                "tick 0 (0.00 s): ball bounced off +Z: velocity (0, 0, -1000) -> (0, 0, 1000)\n"),
            std::string::npos)
      << run.out;
  // Two ticks but one bounce: in the second tick the ball is about 8 higher (1000 / 120) and
  // already moving away from the box, so it must not be thrown back again.
  EXPECT_NE(run.out.find("summary: 2 ticks (0.02 s), 2 frames, 1 bounce, 0 errors\n"),
            std::string::npos)
      << run.out;
}

// Prints the world before and after one tick. On z, the speed 6 loses 650/120 and becomes 0.58333,
// drag makes it 0.583185, and a 120th of that moves the ball from 300 to 300.00485. Moving before
// gravity was applied would give about 300.05, so the digits fix the order of the steps.
TEST_F(SimulatorTest, PrintsTheWorld) {
  const SimRun run = runScript(
      "sim_print\nsim_car none\nsim_ball 1 2 300 4 5 6\nsim_freeplay 0\nsim_tick\nsim_print\n");
  EXPECT_NE(run.out.find("tick 0 (0.00 s): free play on, car at (0, 0, 17), no ball\n"),
            std::string::npos)
      << run.out;
  // Gravity's 650/120, then the game's drag of 0.99974621 a tick, then the move.
  EXPECT_NE(
      run.out.find("tick 1 (0.01 s): free play off, no car, ball at (1.0333248, 2.041656, "
                   "300.00485) moving (3.9989848, 4.998731, 0.58318496) spinning (0, 0, 0)\n"),
      std::string::npos)
      << run.out;
}

TEST_F(SimulatorTest, SummaryGivesTheSpeedUnlessTold) {
  // The third argument turns the timing on. The other runs here leave it off, which keeps their
  // summaries the same on a fast or a slow machine.
  const SimRun run = runSim({"-"}, "sim_tick 50\n", true);
  // The speed differs from run to run, so the pattern asks just for a whole number that does not
  // start with 0. The time is 50 / 120 s, shown as 0.42.
  EXPECT_TRUE(
      std::regex_search(run.out, std::regex("summary: 50 ticks \\(0.42 s\\), 50 frames, 0 bounces, "
                                            "0 errors, [1-9][0-9]* ticks/s\n$")))
      << run.out;
}

TEST_F(SimulatorTest, FramesFollowTheFrameRate) {
  // Without sim_fps a frame is drawn for each tick. At 60 a second, 10 ticks of 1/120 s give 5
  // frames; at 0 the next 10 ticks give none; sim_frame draws one itself. That makes 6 frames in
  // 20 ticks.
  EXPECT_NE(runScript("sim_fps 60\nsim_tick 10\nsim_fps 0\nsim_tick 10\nsim_frame\n")
                .out.find("summary: 20 ticks (0.17 s), 6 frames"),
            std::string::npos);
}

TEST_F(SimulatorTest, DemoBouncesAndWritesItsPictureAndReplay) {
  // The demo writes its files under fixed names in the current folder, so the test moves into its
  // own folder for the run.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const SimRun run = runSim({"--demo"});
  // Goes back before the first check, since the current folder belongs to the whole process and a
  // failed ASSERT below would return with it still changed.
  std::filesystem::current_path(previous);
  EXPECT_EQ(run.status, 0) << run.out;
  // The match holds iterators into run.out and no copy of the text, so run must outlive it. The
  // lambda lets the result be const.
  const std::smatch bounces = [&] {
    std::smatch m;
    // 15 s at 120 ticks a second are 1800 ticks, with one frame more than there are ticks. The
    // number of bounces is captured because the test does not fix it.
    std::regex_search(
        run.out, m,
        std::regex("summary: 1800 ticks \\(15.00 s\\), 1801 frames, (\\d+) bounces, 0 errors"));
    return m;
  }();
  // Must stop the test here: without a match, bounces[1] is an empty string and std::stoi would
  // throw on it.
  ASSERT_FALSE(bounces.empty()) << run.out;
  EXPECT_GE(std::stoi(bounces[1]), 1);
  // The picture is given by its relative name and the replay as a file URL made from the full
  // path, so that a browser can open it from anywhere. The expected URL comes from the same
  // function, fileUrl.
  EXPECT_NE(
      run.out.find("picture: tolvek-sim.svg\nreplay: " +
                   tolvek_sim::fileUrl(folder / "tolvek-sim.html") + " (open it in a browser)\n"),
      std::string::npos)
      << run.out;
  EXPECT_TRUE(std::filesystem::exists(folder / "tolvek-sim.svg"));
  EXPECT_TRUE(std::filesystem::exists(folder / "tolvek-sim.html"));
}

// The first run changes three settings and saves them as it ends; the second starts from that file
// and has to behave accordingly.
TEST_F(SimulatorTest, SettingsRoundTrip) {
  const std::string settings = path("tolvek.cfg");
  SimRun run = runScript("tolvek_x_size 1234\ntolvek_bouncyness 0.5\ntolvek_move_center x 5\n",
                         {"--settings", settings});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string saved = read("tolvek.cfg");
  EXPECT_NE(saved.find("tolvek_x_size \"1234\"\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("tolvek_bouncyness \"0.5\"\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("tolvek_move_center"), std::string::npos) << "it is not saved";
  // Exactly two lines, one for each saved change. Writing out settings that still have their
  // defaults would raise the count.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2) << "the defaults go without saying";

  // Restored values reach the plug-in through its change handlers: the bounce keeps half.
  run = runScript("tolvek_x_size\ntolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick\n",
                  {"--settings", settings});
  EXPECT_EQ(run.status, 0) << run.out;
  // This script asks for the value without setting it, so 1234 can only come from the file.
  EXPECT_NE(run.out.find("tolvek_x_size \"1234\"\n"), std::string::npos) << run.out;
  // The ball arrives at 1000 and leaves at 1000 x 0.5 = 500. Printing the restored value alone
  // would not show that the plug-in uses it.
  EXPECT_NE(run.out.find("-> (0, 0, 500)"), std::string::npos) << run.out;
}

TEST_F(SimulatorTest, SettingsFileErrorsNameTheFile) {
  write("bad.cfg", "tolvek_x_size wide\n");
  // The script is empty, so the error and the status can only come from the settings file. A bad
  // line there counts like a refused script line: status 1, not 2.
  SimRun run = runScript("", {"--settings", path("bad.cfg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(path("bad.cfg") + ":1: error: tolvek_x_size"), std::string::npos)
      << run.out;
}

TEST_F(SimulatorTest, FilesAreWholeOrAbsent) {
  // A picture written over, and one that cannot be written: no temporary file is left.
  write("p.svg", "old");
  // The first picture replaces an existing file. The second goes to a folder that does not exist,
  // which makes its write fail.
  const SimRun run =
      runScript("sim_svg " + path("p.svg") + "\nsim_svg " + path("sub/p.svg") + "\n");
  // A file that cannot be written has a status of its own, apart from 1 for a refused line and 2
  // for a refused start.
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(read("p.svg").starts_with("<?xml"));
  // Counts the folder's entries; the empty braces make the end iterator. Just p.svg may be there,
  // so a leftover temporary file or a newly made sub folder would show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(SimulatorTest, FilesBehindLinksAreReplacedAndTheLinksStay) {
  write("real.svg", "old");
  std::error_code status;
  // This overload reports failure through the error code instead of throwing, so a system or
  // account that may not create links skips the test rather than failing it.
  std::filesystem::create_symlink(folder / "real.svg", folder / "link.svg", status);
  if (status) GTEST_SKIP() << "no symbolic links here: " << status.message();
  EXPECT_EQ(runScript("sim_svg " + path("link.svg") + "\n").status, 0);
  // Together with the next check this shows that the link was followed. Renaming a new file onto
  // link.svg would turn the link into a plain file and leave "old" in real.svg.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.svg"));
  EXPECT_TRUE(read("real.svg").starts_with("<?xml"));
}

TEST_F(SimulatorTest, WhatCannotBeReplacedIsWrittenDirectly) {
  // A folder can be neither replaced nor written: an error, and the folder stays.
  std::filesystem::create_directory(folder / "picture.svg");
  const SimRun run = runScript("sim_svg " + path("picture.svg") + "\n");
  EXPECT_EQ(run.status, 3);
  // The message goes to standard error, not to the log. The reason after the colon is not
  // compared.
  EXPECT_NE(run.err.find("cannot write the picture \"" + path("picture.svg") + "\": "),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "picture.svg"));
  // The one entry is the folder picture.svg itself, so the failed attempt left no temporary file
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace
}  // namespace tolvek::test
