// Numbers read from typed text, out of range told from no number, and texts shown escaped.
#include "support/NumberText.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Feeds tables of typed text to the number readers of `support` and compares each answer exactly,
// then checks conversions and escaping with direct calls. A table row is a small struct: its text
// goes to the reader, its expected answer is compared, and its name labels the test. The readers
// differ in strictness: parseFiniteNumber answers nullopt unless the text is one finite number
// within the float range, readNumberText also tells why, and leadingNumber takes what stands in
// front and falls back to 0.
struct FiniteCase {
  // Becomes the end of the test's name, so it must be unique within its table and hold only
  // letters and digits.
  const char* name;
  std::string text;
  // nullopt where the text must be refused. That differs from a 0 that was read, as in "1e-999",
  // which underflows to 0.0 and still counts as a number.
  std::optional<double> number;
  // GoogleTest finds this by argument-dependent lookup; without it a failure would show the
  // struct's raw bytes.
  friend void PrintTo(const FiniteCase& c, std::ostream* os) { *os << c.name; }
};

class ParseFiniteNumber : public ::testing::TestWithParam<FiniteCase> {};

TEST_P(ParseFiniteNumber, Text) {
  // 0.0 and -0.0 compare equal, so the MinusZero row shows that "-0" is accepted, not that its
  // sign is kept.
  EXPECT_EQ(support::parseFiniteNumber(GetParam().text), GetParam().number);
}

// "1e39" fits a double but not a float, whose largest value is about 3.4e38, so it is refused just
// like "1e999", which overflows both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFiniteNumber,
    ::testing::Values(
        FiniteCase{"Integer", "1000", 1000.0}, FiniteCase{"Fraction", "0.5", 0.5},
        FiniteCase{"Exponent", "1e3", 1000.0}, FiniteCase{"BlanksAround", " \t12 ", 12.0},
        FiniteCase{"PlusSign", "+7", 7.0}, FiniteCase{"MinusZero", "-0", -0.0},
        FiniteCase{"ElevenDigits", "12345678901", 12345678901.0},
        FiniteCase{"Underflow", "1e-999", 0.0}, FiniteCase{"Empty", "", std::nullopt},
        FiniteCase{"BlanksOnly", "   ", std::nullopt}, FiniteCase{"NaN", "nan", std::nullopt},
        FiniteCase{"Infinity", "inf", std::nullopt},
        FiniteCase{"MinusInfinity", "-inf", std::nullopt},
        FiniteCase{"Overflow", "1e999", std::nullopt},
        FiniteCase{"BeyondFloat", "1e39", std::nullopt}, FiniteCase{"Hex", "0x10", std::nullopt},
        FiniteCase{"TrailingWord", "5 apples", std::nullopt},
        FiniteCase{"TwoSigns", "+-5", std::nullopt}, FiniteCase{"SignOnly", "-", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadingCase {
  const char* name;
  std::string text;
  support::NumberReading::Kind kind;
  // Filled for OutOfRange too: 1e40 as read, or an infinity where even a double overflows.
  // NotFinite and NotANumber leave 0.
  double value;
  friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

class ReadNumberText : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadNumberText, TellsOutOfRangeFromNotANumber) {
  const support::NumberReading reading = support::readNumberText(GetParam().text);
  EXPECT_EQ(reading.kind, GetParam().kind);
  EXPECT_EQ(reading.value, GetParam().value);
}

using Kind = support::NumberReading::Kind;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The limit is where rounding to float gives infinity, about 3.40282357e38: 3.4028235e38 lies
// below it and 3.4028236e38 above. Text after the number outranks the range, so "1e40 units" is
// NotANumber rather than OutOfRange.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumberText,
    ::testing::Values(ReadingCase{"Number", " -2.5 ", Kind::Number, -2.5},
                      // The shortest text of the largest float reads back as that float: in range.
                      ReadingCase{"LargestFloat", "3.4028235e38", Kind::Number, 3.4028235e38},
                      ReadingCase{"BeyondFloat", "3.4028236e38", Kind::OutOfRange, 3.4028236e38},
                      ReadingCase{"FarBeyondFloat", "1e40", Kind::OutOfRange, 1e40},
                      ReadingCase{"BeyondDouble", "-1e999", Kind::OutOfRange, -kInfinity},
                      ReadingCase{"Infinity", "-infinity", Kind::NotFinite, 0},
                      ReadingCase{"NaN", "nan", Kind::NotFinite, 0},
                      ReadingCase{"Word", "abc", Kind::NotANumber, 0},
                      ReadingCase{"Empty", "", Kind::NotANumber, 0},
                      ReadingCase{"NumberAndWord", "1e40 units", Kind::NotANumber, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeadingCase {
  const char* name;
  std::string text;
  double number;
  friend void PrintTo(const LeadingCase& c, std::ostream* os) { *os << c.name; }
};

class LeadingNumber : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumber, Text) {
  EXPECT_EQ(support::leadingNumber(GetParam().text), GetParam().number);
}

// An overflow gives an infinity here instead of a refusal. A result of 0 can mean a zero, an
// underflow or no number in front, as in "x 300".
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber,
                         ::testing::Values(LeadingCase{"Whole", "42", 42},
                                           LeadingCase{"Prefix", "12abc", 12},
                                           LeadingCase{"WhiteSpaceFirst", "\n 3.5x", 3.5},
                                           LeadingCase{"NoNumber", "x 300", 0},
                                           LeadingCase{"Empty", "", 0},
                                           LeadingCase{"Overflow", "1e999", kInfinity},
                                           LeadingCase{"NegativeOverflow", "-1e999", -kInfinity},
                                           LeadingCase{"Underflow", "1e-999", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberText, TruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(support::truncateToInt32(2.9), 2);
  EXPECT_EQ(support::truncateToInt32(-2.9), -2);
  // 1e10 exceeds 2147483647, and C++ leaves a plain cast of such a double undefined, so the limit
  // has to be applied before any cast.
  EXPECT_EQ(support::truncateToInt32(1e10), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(support::truncateToInt32(-1e10), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(support::truncateToInt32(-kInfinity), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(support::truncateToInt32(std::nan("")), 0);
}

TEST(NumberText, FloatsSaturateAndPrintShortest) {
  EXPECT_EQ(support::toFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(support::toFloat(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(support::toFloat(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_EQ(support::floatText(8000), "8000");
  // 0.1f is really about 0.1000000015; "0.1" is the shortest text that reads back as the same
  // float.
  EXPECT_EQ(support::floatText(0.1f), "0.1");
  // The limit counts the characters kept, without the dots: 4 gives 7 characters in all.
  EXPECT_EQ(support::abbreviated(std::string(100, 'a'), 4), "aaaa...");
}

TEST(NumberText, ShownTextEscapesWhatATerminalWouldObey) {
  const std::string typed = "a\tb\nc\rd\x1b[31m\x7f\x01 \"q\" \\ \xc3\xa9";
  EXPECT_EQ(support::escapedControls(typed), "a\\tb\\nc\\rd\\x1b[31m\\x7f\\x01 \"q\" \\ \xc3\xa9");
  // Differs from escapedControls only in the quotes and the backslash, which are escaped as well,
  // so that the text can stand between quotes.
  EXPECT_EQ(support::shownText(typed), "a\\tb\\nc\\rd\\x1b[31m\\x7f\\x01 \\\"q\\\" \\\\ \xc3\xa9");
  // The limit counts typed bytes, not escaped ones: two of the three are kept, though each takes
  // four characters to show.
  EXPECT_EQ(support::abbreviated("\x1b\x1b\x1b", 2), "\\x1b\\x1b...");
}

TEST(NumberText, ShownTextKeepsUtf8AndEscapesEveryOtherByte) {
  // Whole characters of two, three and four bytes stay; a C1 control (U+009B, a terminal's
  // CSI), a lone continuation byte, a cut character, an overlong form and a surrogate do not.
  EXPECT_EQ(support::escapedControls("\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82"),
            "\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // 31 would join \x9b.
  EXPECT_EQ(support::escapedControls("\xc2\x9b"
                                     "31m"),
            "\\xc2\\x9b"
            "31m");
  EXPECT_EQ(support::escapedControls("\xff\xfe.svg"), "\\xff\\xfe.svg");
  EXPECT_EQ(support::escapedControls("a\x80"
                                     "b\xe2\x82"),
            "a\\x80"
            "b\\xe2\\x82");
  // Each byte of a refused sequence is escaped on its own. The first two bytes are an overlong
  // form of "/", the last three the surrogate U+D800.
  EXPECT_EQ(support::escapedControls("\xc0\xaf\xed\xa0\x80"), "\\xc0\\xaf\\xed\\xa0\\x80");
}

}  // namespace
