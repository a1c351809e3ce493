// What leaves for a terminal or a page: each line escaped on its way out, once.
#include "tolvek-sim/text/ShownLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// Writes text through ShownLines into a string stream and compares what arrives there with the
// expected escaped lines. The table covers the escaping itself; the tests after it cover when text
// moves on: at a flush, at the end of a line, when a held line is released and when the object is
// destroyed. Two of them also record what a listener hears, which differs from what is written.
struct ShownCase {
  const char* name;
  std::vector<std::string> writes;  ///< written one after another
  std::string shown;                ///< what the stream behind gets
  friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }
};

class ShownLinesWrite : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownLinesWrite, EscapesEachLineOnItsWayOut) {
  std::ostringstream out;
  {
    // The inner scope matters: destroying lines is what writes a last part with no newline, so out
    // is read after the scope has closed.
    tolvek_sim::ShownLines lines(out);
    for (const std::string& text : GetParam().writes) lines.stream() << text;
  }
  EXPECT_EQ(out.str(), GetParam().shown);
}

// The s suffix on the Controls text keeps its NUL byte and the rest after it; a plain literal
// would end there. In NotUtf8AndC1, \xc3 is escaped because "(" cannot continue it, while \xc2\x9b
// is valid UTF-8 but spells a control character, so both its bytes are escaped. A lone \xc3 at the
// end of a write has to wait, as the next write may complete it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShownLinesWrite,
    ::testing::Values(
        ShownCase{
            "PlainLinesPassAsTheyAre", {"tick 1 (0.01 s): a\n", "b\n"}, "tick 1 (0.01 s): a\nb\n"},
        ShownCase{"Controls", {"p\x1b[31mred\x07\0.svg\n"s}, "p\\x1b[31mred\\x07\\x00.svg\n"},
        ShownCase{"ReturnTabAndDelete", {"a\rb\tc\x7f\n"}, "a\\rb\\tc\\x7f\n"},
        ShownCase{"Utf8Kept", {"\xc3\xa9 \xf0\x9f\x99\x82\n"}, "\xc3\xa9 \xf0\x9f\x99\x82\n"},
        ShownCase{"NotUtf8AndC1", {"\xff\xc3(\xc2\x9b\n"}, "\\xff\\xc3(\\xc2\\x9b\n"},
        ShownCase{
            "EscapedTextIsNotEscapedAgain", {"\"\\x1b\\n\\\\\\\"\"\n"}, "\"\\x1b\\n\\\\\\\"\"\n"},
        ShownCase{"ACharacterSplitBetweenWrites", {"\xc3", "\xa9\n"}, "\xc3\xa9\n"},
        ShownCase{
            "ThePartOfALineLeftIsWrittenAtTheEnd", {"tolvek-sim> ", "\x1b"}, "tolvek-sim> \\x1b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownLines, AFlushWritesThePartOfALineSoFar) {
  std::ostringstream out;
  tolvek_sim::ShownLines lines(out);
  // The prompt has no newline, so without the flush it could stay unseen until the line ended.
  lines.stream() << "tolvek-sim> " << std::flush;
  EXPECT_EQ(out.str(), "tolvek-sim> ");
}

TEST(ShownLines, OneLineStaysOneWhateverItHolds) {
  std::ostringstream out;
  // Here a newline inside the text is escaped as \n, whereas one sent to stream() ends the line.
  // Text passed to writeLine therefore cannot start a second line.
  tolvek_sim::writeLine(out, "page> sim_echo a\nerror: forged\x1b[2J");
  EXPECT_EQ(out.str(), "page> sim_echo a\\nerror: forged\\x1b[2J\n");
}

TEST(ShownLines, TheListenerHearsEachWholeLineAsWrittenAndTheLinesToldItAlone) {
  std::ostringstream out;
  tolvek_sim::ShownLines lines(out);
  std::vector<std::string> heard;
  lines.setListener([&](std::string_view line) { heard.emplace_back(line); });
  // The flush sends "tick 1: " to the stream early, yet the listener gets the line whole once its
  // newline comes. "c" is still unfinished when the told line is heard, so it comes after that
  // line in heard.
  lines.stream() << "tick 1: " << std::flush << "a\x1b\nb\n"
                 << "c";
  lines.tellListener("> typed\x07");
  lines.stream() << "\n";
  EXPECT_EQ(heard, (std::vector<std::string>{"tick 1: a\\x1b", "b", "> typed\\x07", "c"}));
  EXPECT_EQ(out.str(), "tick 1: a\\x1b\nb\nc\n") << "the line told is not written";
}

TEST(ShownLines, OfTheLinesHeldTheLatestIsWrittenBeforeTheNextLineAndEachIsHeard) {
  std::ostringstream out;
  std::vector<std::string> heard;
  {
    tolvek_sim::ShownLines lines(out);
    lines.setListener([&](std::string_view line) { heard.emplace_back(line); });
    // A newer held line replaces the older in the output but not for the listener: "drawn 1" is
    // heard and never written.
    lines.holdLine("drawn 1");
    lines.holdLine("drawn 2\x1b");
    lines.stream() << std::flush;
    EXPECT_EQ(out.str(), "") << "a flush writes the line held";
    lines.stream() << "page> a\n";
    lines.holdLine("drawn 3");
    // The first call writes "drawn 3" and leaves nothing held, so the second adds nothing. "drawn
    // 4" is written when lines is destroyed.
    lines.writeHeld();
    lines.writeHeld();
    lines.holdLine("drawn 4");
  }
  EXPECT_EQ(out.str(), "drawn 2\\x1b\npage> a\ndrawn 3\ndrawn 4\n");
  EXPECT_EQ(heard,
            (std::vector<std::string>{"drawn 1", "drawn 2\\x1b", "page> a", "drawn 3", "drawn 4"}));
}

}  // namespace
