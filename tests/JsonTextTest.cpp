/*
 * Checks the text that the JSON writers append for strings and floats, including input that JSON
 * cannot hold as it stands.
 */
#include "testhost/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string json(std::string_view text) {
  std::string out;
  testhost::appendJsonString(out, text);
  return out;
}

TEST(JsonText, EscapesWhatJsonMust) {
  EXPECT_EQ(json("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(json("line\nnext\ttab\x01"), R"("line\nnext\ttab\u0001")");
  EXPECT_EQ(json("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

// Each offending byte gets its own replacement, so the three bytes of the surrogate give three.
TEST(JsonText, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(json("\xff"), R"("\ufffd")");
  EXPECT_EQ(json("a\xc3"), R"("a\ufffd")");                    // cut short
  EXPECT_EQ(json("\xc0\xaf"), R"("\ufffd\ufffd")");            // overlong
  EXPECT_EQ(json("\xed\xa0\x80"), R"("\ufffd\ufffd\ufffd")");  // a surrogate
}

// 0.1f widened to double would print as 0.10000000149011612. JSON has no NaN, so null takes its
// place.
TEST(JsonText, FloatsAreShortestAndNeverInvalid) {
  std::string out;
  testhost::appendJsonNumber(out, 0.1f);
  out += ' ';
  testhost::appendJsonNumber(out, -0.0f);
  out += ' ';
  testhost::appendJsonNumber(out, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(out, "0.1 -0 null");
}

}  // namespace
