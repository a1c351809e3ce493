// JSON text as written: escapes, bytes that are not UTF-8, floats in the shortest text read back.
#include "support/JsonText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string json(std::string_view text) {
  std::string out;
  support::appendJsonString(out, text);
  return out;
}

std::string number(float value) {
  char text[support::kMaxJsonNumberLength];
  // The returned value marks where the text stops, so the buffer needs no terminating null.
  return {text, support::writeJsonNumber(text, value)};
}

// The reference for number(): to_chars without a format or precision gives the shortest text that
// reads back as the same float.
std::string shortestText(float value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

TEST(JsonText, EscapesWhatJsonMust) {
  EXPECT_EQ(json("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(json("line\nnext\ttab\x01\x1f"), R"("line\nnext\ttab\u0001\u001f")");
  // Valid sequences of two, three and four bytes pass through unescaped.
  EXPECT_EQ(json("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
            "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"");
  // The explicit length keeps the view from stopping at the null: 3 + 1 + 4 = 8 bytes.
  EXPECT_EQ(json(std::string_view("nul\0byte", 8)), R"("nul\u0000byte")");
  EXPECT_EQ(json(""), R"("")");
  EXPECT_EQ(json("\"\"\\"), R"("\"\"\\")");
}

// Each offending byte gets its own replacement character, and a valid byte after it is kept.
TEST(JsonText, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(json("\xff"), R"("\ufffd")");
  EXPECT_EQ(json("a\xc3"), R"("a\ufffd")");                              // cut short
  EXPECT_EQ(json("\xc3z"), R"("\ufffdz")");                              // no continuation
  EXPECT_EQ(json("\xc0\xaf"), R"("\ufffd\ufffd")");                      // overlong
  EXPECT_EQ(json("\xed\xa0\x80"), R"("\ufffd\ufffd\ufffd")");            // a surrogate
  EXPECT_EQ(json("\xf4\x90\x80\x80"), R"("\ufffd\ufffd\ufffd\ufffd")");  // above U+10FFFF
  EXPECT_EQ(json("ok\xe2\x82"), R"("ok\ufffd\ufffd")");
}

TEST(JsonText, CleanRunsEndWhereAByteNeedsCare) {
  EXPECT_EQ(support::jsonCleanLength("tolvek_moving"), 13u);
  EXPECT_EQ(support::jsonCleanLength("ab\"cd"), 2u);
  // Two bytes of a valid sequence and the t make 3; the stray 0xff ends the run.
  EXPECT_EQ(support::jsonCleanLength("\xc3\xa9t\xff"), 3u);
  EXPECT_EQ(support::jsonCleanLength("\n"), 0u);
}

TEST(JsonText, FloatsAreShortestAndNeverInvalid) {
  EXPECT_EQ(number(0.1f), "0.1");
  EXPECT_EQ(number(-0.0f), "-0");
  EXPECT_EQ(number(0.0f), "0");
  // JSON has no NaN or infinity, so both become null.
  EXPECT_EQ(number(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(number(-std::numeric_limits<float>::infinity()), "null");
  // The exponent form wins here with five characters against six for 100000, while -99999 is
  // shorter written out.
  EXPECT_EQ(number(100000.0f), "1e+05");
  EXPECT_EQ(number(-99999.0f), "-99999");
  EXPECT_EQ(number(-std::numeric_limits<float>::min()), "-1.1754944e-38");
}

// Whole numbers take a faster way than the rest: both must give the standard's shortest text.
TEST(JsonText, FloatsReadAsTheStandardLibraryWritesThem) {
  // The range crosses 100000 on both sides of zero, where the shortest form changes notation.
  for (std::int32_t whole = -200000; whole <= 200000; ++whole) {
    const auto value = static_cast<float>(whole);
    ASSERT_EQ(number(value), shortestText(value)) << whole;
    // The next float up is not whole anywhere in this range, so it tests the other way right
    // beside the whole numbers.
    const float above = std::nextafter(value, std::numeric_limits<float>::infinity());
    ASSERT_EQ(number(above), shortestText(above)) << whole;
  }
  // Every 4099th float of all, NaNs aside, across every exponent.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    // The counter has 64 bits because a 32-bit one would wrap and never pass the loop's bound.
    const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    // Infinities are skipped too: number() writes null for them, to_chars does not.
    if (std::isnan(value) || std::isinf(value)) continue;
    ASSERT_EQ(number(value), shortestText(value)) << bits;
  }
}

TEST(JsonText, IntegersAreDecimal) {
  char text[support::kMaxJsonIntegerLength];
  const auto written = [&](auto n) {
    return std::string(text, support::writeJsonInteger(text, n));
  };
  // The lowest value has no positive counterpart in 64 bits, so a writer that simply negated it
  // would overflow.
  EXPECT_EQ(written(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  // An eight-bit integer must come out as digits, not as a character.
  EXPECT_EQ(written(std::uint8_t{255}), "255");
  EXPECT_EQ(written(-7), "-7");
}

}  // namespace
