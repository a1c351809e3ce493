// A page's messages as the session reads them: what each understood message asks for, and
// for each one refused the reason the page is told, whatever the message nests or holds.
#include "tolvek-sim/live/PageMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tolvek_sim {
namespace {

/// A message and what it asks for.
struct Understood {
  // Becomes the last part of the test's name through the lambda in the instantiation, so it must
  // be unique among the cases and hold only letters, digits or underscores.
  const char* name;
  // The bytes as a page would send them. A raw literal leaves its backslashes for the parser to
  // decode, while an ordinary literal puts the real byte there, such as a tab between fields or
  // the two bytes C3 A9.
  std::string message;
  PageMessage::Kind kind;
  // Stays empty for a replay, even when the message carries a "text" of another kind, as the 7 in
  // ReplayWithFieldsLeftAside.
  std::string text;  ///< the line asked for, decoded
};

// Holds no state: parsePageMessage gets the message alone, so no case depends on another.
class UnderstoodMessage : public ::testing::TestWithParam<Understood> {};

TEST_P(UnderstoodMessage, AsksForItsLine) {
  const auto parsed = parsePageMessage(GetParam().message);
  // The parse yields either a PageMessage or the reason it was refused, and get_if gives null for
  // the one not held. The pointer reaches into parsed, which must outlive it.
  const PageMessage* message = std::get_if<PageMessage>(&parsed);
  // Has to stop the test here, since the next lines dereference the pointer. The reason is fetched
  // only when the assertion fails; on an understood message std::get would throw.
  ASSERT_TRUE(message) << std::get<std::string>(parsed);
  EXPECT_EQ(message->kind, GetParam().kind);
  EXPECT_EQ(message->text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    PageMessage, UnderstoodMessage,
    ::testing::Values(
        Understood{"Line", R"({"type":"line","text":"tolvek_x_size 600"})", PageMessage::Kind::Line,
                   "tolvek_x_size 600"},
        Understood{"Quiet", R"({"type":"quiet","text":"tolvek_x_size 610"})",
                   PageMessage::Kind::Quiet, "tolvek_x_size 610"},
        Understood{"Camera", R"({"type":"camera","text":"1 2 3 0 0 0 90"})",
                   PageMessage::Kind::Camera, "1 2 3 0 0 0 90"},
        Understood{"CompleteAmongBlanks",
                   " \t\r\n{ \"text\" : \"tolvek_x\" , \"type\":\"complete\" }\n",
                   PageMessage::Kind::Complete, "tolvek_x"},
        Understood{"ReplayWithFieldsLeftAside",
                   R"({"type":"replay","text":7,"at":-1.5e3,"open":true,"from":null,"n":0})",
                   PageMessage::Kind::Replay, ""},
        Understood{"EscapesDecoded",
                   R"({"type":"line","text":"sim_print \"a\\b\/\u00e9\ud83d\ude00\n\t"})",
                   PageMessage::Kind::Line, "sim_print \"a\\b/\xC3\xA9\xF0\x9F\x98\x80\n\t"},
        Understood{"UTF8AsSent", "{\"type\":\"line\",\"text\":\"sim_print \xC3\xA9\"}",
                   PageMessage::Kind::Line, "sim_print \xC3\xA9"},
        Understood{"ALineOfAnyLengthWithinTheBound",
                   R"({"type":"line","text":")" + std::string(kMaxPageMessage - 40, 'x') + "\"}",
                   PageMessage::Kind::Line, std::string(kMaxPageMessage - 40, 'x')}),
    [](const ::testing::TestParamInfo<Understood>& info) { return info.param.name; });

/// A message refused, and why.
struct Refused {
  const char* name;
  std::string message;
  // Held whole, because not every error begins with kNotUnderstood: those on the type, a missing
  // text and the size stand on their own.
  std::string reason;  ///< the whole error the page is told
};

// Needs a name no other fixture in the test program has, as the instantiation's prefix PageMessage
// is also used for RefusedAtItsPlace.
class RefusedMessage : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedMessage, TellsWhy) {
  const auto parsed = parsePageMessage(GetParam().message);
  // Null when the message was understood after all, which the assertion below reports with the
  // message itself.
  const std::string* reason = std::get_if<std::string>(&parsed);
  ASSERT_TRUE(reason) << GetParam().message;
  // Compares the whole text, so a reason that merely contains the expected words fails.
  EXPECT_EQ(*reason, GetParam().reason);
}

// Must stay above the three constants built from it, since strings at namespace scope are
// initialised in the order they are written.
const std::string kNotUnderstood = "the message is not understood: ";
const std::string kNotAnObject = kNotUnderstood + "a message is a JSON object, {\"type\": ...}";
const std::string kNested = kNotUnderstood + "a field's value may not be an object or a list";
// Covers a value that is missing, misspelt or half written. A number too large and a fault within
// a string have reasons of their own.
const std::string kNotJsonValue = kNotUnderstood + "a field's value is not JSON";

// The sizes here are chosen around the bound. NestedDeeply is 8 bytes and 65526 brackets, 65534 in
// all, so it is refused for its nesting and not its length; OverTheBound is 65561 bytes and gets
// the size error though its JSON is well formed. An unknown type is quoted back only up to 40
// characters, so 100 letters come back as 40.
INSTANTIATE_TEST_SUITE_P(
    PageMessage, RefusedMessage,
    ::testing::Values(
        Refused{"Empty", "", kNotAnObject}, Refused{"NotJson", "tolvek_place", kNotAnObject},
        Refused{"List", "[1,2,3]", kNotAnObject}, Refused{"String", R"("line")", kNotAnObject},
        Refused{"Number", "5", kNotAnObject},
        Refused{"NestedObject", R"({"type":"line","text":{"a":1}})", kNested},
        Refused{"NestedList", R"({"type":"line","text":[]})", kNested},
        // Nesting as deep as the bound allows stops at its first level.
        Refused{"NestedDeeply", "{\"type\":" + std::string(kMaxPageMessage - 10, '['), kNested},
        Refused{"FieldTwice", R"({"type":"line","type":"line","text":"x"})",
                kNotUnderstood + "a field is given twice"},
        Refused{"NameNotQuoted", R"({type:"line"})",
                kNotUnderstood + "a field needs a quoted name"},
        Refused{"CommaBeforeTheEnd", R"({"type":"line",})",
                kNotUnderstood + "a field needs a quoted name"},
        Refused{"NoColon", R"({"type" "line"})",
                kNotUnderstood + "a field's name needs a colon after it"},
        Refused{"NoComma", R"({"type":"line" "text":"x"})",
                kNotUnderstood + "fields need a comma between them"},
        Refused{"CutShort", "{\"type\":", kNotJsonValue},
        Refused{"UnknownWord", R"({"type":tru})", kNotJsonValue},
        Refused{"HalfANumber", R"({"type":"replay","n":-})", kNotJsonValue},
        Refused{"NumberTooLarge", R"({"type":"replay","n":1e999})",
                kNotUnderstood + "a number is too large"},
        Refused{"StringNotClosed", R"({"type":"line","text":"x)",
                kNotUnderstood + "a string is not closed"},
        // The page's words never choose the reason, even when they name another.
        Refused{"ControlCharacter", "{\"type\":\"line\",\"text\":\"missing closing quote\n\"}",
                kNotUnderstood + "a string holds a control character; escape it"},
        Refused{"UnknownEscape", R"({"type":"line","text":"\q"})",
                kNotUnderstood + "a string holds an unknown escape"},
        Refused{"ShortUnicodeEscape", R"({"type":"line","text":"\u12"})",
                kNotUnderstood + "a \\u escape needs four hexadecimal digits"},
        Refused{"LoneHighSurrogate", R"({"type":"line","text":"\ud800"})",
                kNotUnderstood + "a string holds half of a UTF-16 pair"},
        Refused{"LoneLowSurrogate", R"({"type":"line","text":"\udc00x"})",
                kNotUnderstood + "a string holds half of a UTF-16 pair"},
        Refused{"NotUTF8", "{\"type\":\"line\",\"text\":\"\xC3(\"}",
                kNotUnderstood + "a string holds bytes that are not UTF-8"},
        Refused{"TrailingBytes", R"({"type":"replay"} {})",
                kNotUnderstood + "the message goes on after its object"},
        Refused{"TrailingWord", R"({"type":"replay"}x)",
                kNotUnderstood + "the message goes on after its object"},
        Refused{"NoType", R"({"text":"x"})", "the message has no \"type\" text"},
        Refused{"TypeNotText", R"({"type":1})", "the message has no \"type\" text"},
        Refused{
            "UnknownType", R"({"type":"eval"})",
            "there is no message of type \"eval\"; the types are line, quiet, camera, complete and "
            "replay"},
        Refused{"LongUnknownTypeCut", "{\"type\":\"" + std::string(100, 'e') + "\"}",
                "there is no message of type \"" + std::string(40, 'e') +
                    "\"; the types are line, quiet, camera, complete and replay"},
        Refused{"LineWithoutText", R"({"type":"line"})",
                "a message of type line needs a \"text\" string"},
        Refused{"TextOfTheWrongKind", R"({"type":"complete","text":5})",
                "a message of type complete needs a \"text\" string"},
        Refused{"OverTheBound",
                R"({"type":"line","text":")" + std::string(kMaxPageMessage, 'x') + "\"}",
                "a message may hold at most 65536 bytes"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.name; });

}  // namespace
}  // namespace tolvek_sim
