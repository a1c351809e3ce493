// A console line split into words, quotes and all, and quoted text splitting back to itself.
#include "tolvek-sim/text/ConsoleLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds console lines to splitConsoleLine and checks the words, the error and skipped() that come
// back, then runs quotedText through the same splitter to show that the two are inverses. The
// table holds lines that split without error; an unclosed quote has a test of its own, since it
// yields an error and no words.
struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> words;
  bool skipped;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitConsoleLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitConsoleLine, Line) {
  const tolvek_sim::ConsoleLine line = tolvek_sim::splitConsoleLine(GetParam().line);
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_EQ(line.words, GetParam().words);
  EXPECT_EQ(line.skipped(), GetParam().skipped);
}

using Words = std::vector<std::string>;

// A skipped line is still split: "# a comment" gives three words and skipped() true, so the flag
// and not an empty word list marks a comment. Quotes group text without ending a word, which is
// why a"b c"d is one word, and "" still counts as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitConsoleLine,
    ::testing::Values(
        SplitCase{"Words", "tolvek_x_size 1001", Words{"tolvek_x_size", "1001"}, false},
        SplitCase{"BlanksCollapse", "  a \t b  ", Words{"a", "b"}, false},
        SplitCase{"QuotesKeepBlanks", "m \"  x 300  \"", Words{"m", "  x 300  "}, false},
        SplitCase{"EmptyQuotes", "m \"\"", Words{"m", ""}, false},
        SplitCase{"QuotesJoinAWord", "a\"b c\"d", Words{"ab cd"}, false},
        SplitCase{"EscapesInQuotes", R"(m "say \"hi\" \\ \n")", Words{"m", R"(say "hi" \ \n)"},
                  false},
        SplitCase{"CarriageReturnDropped", "a b\r", Words{"a", "b"}, false},
        SplitCase{"Blank", "   ", Words{}, true},
        SplitCase{"Comment", "# a comment", Words{"#", "a", "comment"}, true},
        SplitCase{"CommentWord", "#sim_tick 5", Words{"#sim_tick", "5"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed line has no words, just like a blank one, but skipped() stays false, so the two can be
// told apart.
TEST(ConsoleLine, UnclosedQuoteIsAnError) {
  const tolvek_sim::ConsoleLine line = tolvek_sim::splitConsoleLine("a \"b c");
  EXPECT_FALSE(line.error.empty());
  EXPECT_TRUE(line.words.empty());
  EXPECT_FALSE(line.skipped());
}

TEST(ConsoleLine, QuotedTextSplitsBackToItself) {
  for (const std::string text : {"", "x 300", "  a\"b\\c  ", "\\"}) {
    // The text is put second, after "name ", so that the empty text proves something: unless
    // quotedText wrote quotes around nothing, the line would split into one word instead of two.
    const tolvek_sim::ConsoleLine line =
        tolvek_sim::splitConsoleLine("name " + tolvek_sim::quotedText(text));
    ASSERT_EQ(line.words.size(), 2u) << text;
    EXPECT_EQ(line.words[1], text);
  }
}

}  // namespace
