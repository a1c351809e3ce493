// Where a JSON parser stopped, told from the text and the byte alone, and the reasons a page
// is told that hang on it: a string's fault wherever the string stands, and otherwise what
// the object needed after its last mark.
#include "tolvek-sim/live/JsonErrorPlace.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tolvek-sim/live/PageMessage.h"

namespace tolvek_sim {
namespace {

using Kind = JsonErrorPlace::Kind;

/// A text, the byte a parser stopped at (1 for the first, the size + 1 for the end), and what
/// stands there.
struct Place {
  const char* name;
  std::string text;
  std::size_t position;
  Kind kind;
  char lastMark;
};

class ErrorPlace : public ::testing::TestWithParam<Place> {};

TEST_P(ErrorPlace, IsToldFromTheText) {
  const JsonErrorPlace place = jsonErrorPlace(GetParam().text, GetParam().position);
  EXPECT_EQ(place.kind, GetParam().kind);
  if (place.kind == Kind::BetweenValues) {
    EXPECT_EQ(place.lastMark, GetParam().lastMark);
  }
}

INSTANTIATE_TEST_SUITE_P(
    JsonErrorPlace, ErrorPlace,
    ::testing::Values(
        Place{"AtTheFirstByte", "x", 1, Kind::BetweenValues, 0},
        Place{"AfterAColon", R"({"a": x)", 7, Kind::BetweenValues, ':'},
        // Marks in a string are its text, an escaped quote among them.
        Place{"MarksInAStringAreNone", R"({"a\",:{" x)", 11, Kind::BetweenValues, '{'},
        Place{"AtAStringThatClosed", R"({"a" "b")", 8, Kind::BetweenValues, '{'},
        Place{"AtTheEndOfAString", R"({"a)", 4, Kind::StringNotClosed, 0},
        Place{"AtAControlByte", "{\"a\x01", 4, Kind::ControlCharacter, 0},
        Place{"AfterABackslash", R"({"\q)", 4, Kind::UnknownEscape, 0},
        Place{"AtTheEndAfterABackslash", R"({"\)", 4, Kind::UnknownEscape, 0},
        Place{"AtADigitMissing", R"({"\u0g)", 7, Kind::ShortUnicodeEscape, 0},
        Place{"AtTheLastDigitOfALowHalf", R"({"\udc00)", 8, Kind::HalfSurrogatePair, 0},
        Place{"AfterAHighHalf", R"({"\ud800x)", 9, Kind::HalfSurrogatePair, 0},
        Place{"AfterAHighHalfAndABackslash", R"({"\ud800\n)", 10, Kind::HalfSurrogatePair, 0},
        Place{"AtASecondHalfNotLow", R"({"\ud800\u0041)", 14, Kind::HalfSurrogatePair, 0},
        Place{"WithinAUTF8Sequence", "{\"\xE2\x82\"", 5, Kind::NotUtf8, 0},
        Place{"AtALeadByteNoneTakes", "{\"\xFF", 3, Kind::NotUtf8, 0},
        Place{"AfterAWholeUTF8Sequence", "{\"\xE2\x82\xAC\x01", 6, Kind::ControlCharacter, 0},
        // A parser that counts otherwise is held to the text's bounds.
        Place{"APositionOfNoneIsTheFirstByte", "x", 0, Kind::BetweenValues, 0},
        Place{"APositionBeyondTheEndIsTheEnd", R"({"a)", 99, Kind::StringNotClosed, 0}),
    [](const ::testing::TestParamInfo<Place>& info) { return info.param.name; });

/// A message refused, and why, where the reason hangs on the place the parser stopped.
struct Refused {
  const char* name;
  std::string message;
  std::string reason;  ///< what the page is told after "the message is not understood: "
};

class RefusedAtItsPlace : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedAtItsPlace, TellsWhy) {
  const auto parsed = parsePageMessage(GetParam().message);
  const std::string* reason = std::get_if<std::string>(&parsed);
  ASSERT_TRUE(reason) << GetParam().message;
  EXPECT_EQ(*reason, "the message is not understood: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    PageMessage, RefusedAtItsPlace,
    ::testing::Values(
        // A byte-order mark is skipped, and counted.
        Refused{"AfterAByteOrderMark", "\xEF\xBB\xBF{\"type\":\"line\",\"text\":\"\\q\"}",
                "a string holds an unknown escape"},
        Refused{"AStringsFaultInAName", R"({"ty\qpe":"line"})", "a string holds an unknown escape"},
        Refused{"EndAfterABackslash", R"({"type":"line","text":"\)",
                "a string holds an unknown escape"},
        Refused{"EndInAUnicodeEscape", R"({"type":"line","text":"\u00)",
                "a \\u escape needs four hexadecimal digits"},
        Refused{"AHighHalfThenAnotherEscape", R"({"type":"line","text":"\ud800\n"})",
                "a string holds half of a UTF-16 pair"},
        Refused{"AHighHalfThenNoLowHalf", R"({"type":"line","text":"\ud800\u0041"})",
                "a string holds half of a UTF-16 pair"},
        Refused{"AUTF8SequenceCutByAQuote", "{\"type\":\"line\",\"text\":\"\xC3\"}",
                "a string holds bytes that are not UTF-8"},
        Refused{"AUTF8SequenceCutByALineBreak", "{\"type\":\"line\",\"text\":\"\xC3\n\"}",
                "a string holds bytes that are not UTF-8"},
        Refused{"AColonWhereAValueGoes", R"({"type"::"line"})", "a field's value is not JSON"},
        Refused{"AValueAmongBlanks", "{\"type\" : \n\t tru}", "a field's value is not JSON"},
        Refused{"AColonAfterAValue", R"({"type":"line":"x"})", "fields need a comma between them"},
        Refused{"ANumberAfterAValue", R"({"type":"replay","n":1 2})",
                "fields need a comma between them"},
        Refused{"ANumberForAName", R"({"type":"replay",5:1})", "a field needs a quoted name"},
        Refused{"TwoCommas", R"({"type":"replay",,)", "a field needs a quoted name"},
        Refused{"ACommaAfterAName", R"({"type","line"})", "a field's name needs a colon after it"},
        Refused{"ANameAfterACommaWithoutAColon", R"({"type":"replay","n")",
                "a field's name needs a colon after it"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.name; });

}  // namespace
}  // namespace tolvek_sim
