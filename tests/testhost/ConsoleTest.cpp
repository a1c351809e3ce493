// The host console: values taken, clamped or refused with a message, commands, handlers, observers.
#include "testhost/Console.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CVarWrapper.h"
#include "support/NumberText.h"

namespace {

/// A console with one numeric setting limited to [0, 10], one limited above only, one plain
/// text setting, and a count of the handler runs on the first.
class ConsoleTest : public ::testing::Test {
 protected:
  // Both callbacks store into vectors of this fixture, so a test sees every message in order. The
  // settings are registered here, before a test can install observers, and the handler on
  // `limited` records the old value it is given, which makes oldValues both a history and a count
  // of runs.
  ConsoleTest()
      : console([this](const std::string& m) { errors.push_back(m); },
                [this](const std::string& m) { notices.push_back(m); }) {
    // A flag stands before each limit and tells whether it holds: `true, 0, true, 10` limits to 0
    // to 10, while the `false, 0` of "capped" below sets no minimum.
    limited = console.registerCvar("limited", "5", "", true, true, 0, true, 10, true);
    console.registerCvar("capped", "100", "", true, false, 0, true, 8000, true);
    text = console.registerCvar("text", "", "", true, false, 0, false, 0, false);
    console.addOnValueChanged(
        limited, [this](const std::string& old, CVarWrapper) { oldValues.push_back(old); });
  }
  // The name must be that of a registered setting, since findSetting gives nullptr for others.
  std::string value(const char* name) { return console.findSetting(name)->value; }

  // This and notices are declared before console, so they exist before it can report and outlive
  // it.
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  testhost::Console console;
  host::SettingId limited;
  host::SettingId text;
  // The value before each set that ran the handlers, the oldest first; a refused set adds nothing.
  std::vector<std::string> oldValues;
};

TEST_F(ConsoleTest, ObserversHearOfEachChangedValueAfterItsHandlersAndOfEachRegistration) {
  std::vector<std::string> heard;
  // Installed after the constructor's three registrations, which are therefore not in `heard`.
  console.setObservers(
      [&](const testhost::Setting& setting) {
        // Reading the size of oldValues at this moment shows the order: a count that includes the
        // current set means its handlers have already run.
        heard.push_back(setting.name + "=" + setting.value + " after " +
                        std::to_string(oldValues.size()) + " handler runs");
      },
      [&] { heard.push_back("registered"); });
  console.set("limited", "7");
  console.set("limited", "7");   // the same value: no change to tell
  console.set("limited", "99");  // clamped: a change to the limit
  console.set("limited", "x");   // refused: no change
  console.registerCvar("more", "1", "", true, false, 0, false, 0, true);
  console.registerCvar("more", "1", "", true, false, 0, false, 0, true);  // known: no news
  testhost::Setting own;
  own.name = "own";
  console.addHostSetting(own);
  console.clear();
  // The first set runs the handler once. The repeated 7 runs it again but tells no observer, so
  // the clamped 99 is heard after run 3. The refused "x" runs nothing. The three "registered" come
  // from the first "more", from "own" and from clear().
  EXPECT_EQ(heard, (std::vector<std::string>{"limited=7 after 1 handler runs",
                                             "limited=10 after 3 handler runs", "registered",
                                             "registered", "registered"}));
  // The host's own setting outlives the plug-in's.
  EXPECT_EQ(console.findSetting("limited"), nullptr);
  ASSERT_NE(console.findSetting("own"), nullptr);
  // The test never sets `host` itself: addHostSetting marks the setting, and clear() keeps what is
  // so marked.
  EXPECT_TRUE(console.findSetting("own")->host);
}

TEST_F(ConsoleTest, EverySetRunsTheHandlersEvenWithoutChange) {
  EXPECT_TRUE(console.set("limited", "7"));
  EXPECT_TRUE(console.set("limited", "7"));
  // The second set finds "7" already there, so its handler is given "7" as the old value.
  EXPECT_EQ(oldValues, (std::vector<std::string>{"5", "7"}));
  EXPECT_TRUE(errors.empty());
}

struct RefusedCase {
  const char* name;
  std::string value;
  const char* problem;  ///< what the error calls the value
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter to a fixture that is already a Test; TestWithParam would
// bring in a second Test base.
class ConsoleRefuses : public ConsoleTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ConsoleRefuses, WhatIsNotAFiniteNumber) {
  EXPECT_FALSE(console.set("limited", GetParam().value));
  EXPECT_EQ(value("limited"), "5");
  EXPECT_TRUE(oldValues.empty()) << "a handler ran";
  // An ASSERT, because errors[0] is read next and must exist.
  ASSERT_EQ(errors.size(), 1u);
  // The expected text goes through the same shortening and escaping as the message, so the
  // Megabyte row expects only the start of its value and the NotUtf8 row expects \xff\xfe spelled
  // out.
  EXPECT_EQ(errors[0], "limited: \"" + ::support::abbreviated(GetParam().value) + "\" " +
                           GetParam().problem + "; it takes numbers from 0 to 10 and keeps \"5\"");
  EXPECT_TRUE(notices.empty());
}

// The Megabyte row is 1048576 nines and an "x". The last character alone makes it no number;
// without it the value would be above the maximum and be clamped, not refused.
INSTANTIATE_TEST_SUITE_P(Values, ConsoleRefuses,
                         ::testing::Values(RefusedCase{"Empty", "", "is not a number"},
                                           RefusedCase{"Word", "abc", "is not a number"},
                                           RefusedCase{"NaN", "nan", "is not a finite number"},
                                           RefusedCase{"Inf", "inf", "is not a finite number"},
                                           RefusedCase{"Hex", "0x10", "is not a number"},
                                           RefusedCase{"Megabyte", std::string(1 << 20, '9') + "x",
                                                       "is not a number"},
                                           RefusedCase{"NotUtf8", "\xff\xfe", "is not a number"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, OutOfRangeWhereNoLimitHoldsIsRefusedAndSaysSo) {
  // Above, the maximum clamps it; below, nothing does, and a float cannot hold it.
  EXPECT_FALSE(console.set("capped", "-1e40"));
  ASSERT_EQ(errors.size(), 1u);
  // With no minimum set, the message names the lowest float as the lower end of what the setting
  // takes.
  EXPECT_EQ(errors[0],
            "capped: \"-1e40\" is out of range; it takes numbers from -3.4028235e+38 to 8000 and "
            "keeps \"100\"");
  EXPECT_EQ(value("capped"), "100");
}

TEST_F(ConsoleTest, ASettingWithChoicesTakesOnlyThemExactly) {
  testhost::Setting room;
  room.name = "room";
  // Both fields start at one of the choices, since the setting is handed over ready-made rather
  // than through registerCvar.
  room.value = room.defaultValue = "arena";
  room.choices = {"arena", "open"};
  console.addHostSetting(room);

  EXPECT_TRUE(console.set("room", "open"));
  // Choices are compared character by character: case counts, and the blank in " open" is not
  // trimmed, unlike the blanks around a number.
  for (const char* refused : {"bogus", "Open", " open", ""}) {
    EXPECT_FALSE(console.set("room", refused)) << refused;
  }
  EXPECT_EQ(value("room"), "open");
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0],
            "room: \"bogus\" is not one of its values; it takes arena or open and keeps \"open\"");
}

TEST_F(ConsoleTest, ErrorNamesTheValueShortened) {
  console.set("limited", std::string(1000, 'z'));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("zzz..."), std::string::npos);
  // The bound leaves room for the rest of the message but not for the 1000 typed characters.
  EXPECT_LT(errors[0].size(), 200u);
}

struct ClampCase {
  const char* name;
  std::string value;
  std::string stored;
  std::string notice;  ///< the one notice given, or empty for none
  friend void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleClamps : public ConsoleTest, public ::testing::WithParamInterface<ClampCase> {};

// Clamping counts as success: set() returns true, the handler runs once, and a notice, not an
// error, tells of the change.
TEST_P(ConsoleClamps, NumbersToTheLimitsAndSaysSoOnce) {
  EXPECT_TRUE(console.set("limited", GetParam().value));
  EXPECT_EQ(value("limited"), GetParam().stored);
  EXPECT_EQ(oldValues.size(), 1u);
  EXPECT_TRUE(errors.empty());
  if (GetParam().notice.empty()) {
    EXPECT_TRUE(notices.empty()) << notices.front();
  } else {
    EXPECT_EQ(notices, std::vector<std::string>{GetParam().notice});
  }
}

// What is stored is text, not a number printed anew: "  3 " loses its blanks and "-0" stays "-0",
// because -0 < 0 is false. The limits come before the float range, so 1e40 becomes 10 and -1e999
// becomes 0 where a setting without that limit would refuse them.
INSTANTIATE_TEST_SUITE_P(
    Values, ConsoleClamps,
    ::testing::Values(
        ClampCase{"Inside", "2.5", "2.5", ""}, ClampCase{"Blanks", "  3 ", "3", ""},
        ClampCase{"AboveMax", "11", "10", "limited: 11 is above its maximum 10; it is now 10"},
        ClampCase{"BelowMin", " -1", "0", "limited: -1 is below its minimum 0; it is now 0"},
        ClampCase{"TwentyDigits", "12345678901234567890", "10",
                  "limited: 12345678901234567890 is above its maximum 10; it is now 10"},
        ClampCase{"BeyondTheFloats", "1e40", "10",
                  "limited: 1e40 is above its maximum 10; it is now 10"},
        ClampCase{"BeyondTheDoubles", "-1e999", "0",
                  "limited: -1e999 is below its minimum 0; it is now 0"},
        ClampCase{"MinusZeroIsNotBelowZero", "-0", "-0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
  const char* name;
  std::string text;
  std::int32_t intValue;
  float floatValue;
  // True exactly where intValue is not 0, so it follows the truncated number: "0.5" is false
  // although its float is not 0.
  bool boolValue;
  friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleReads : public ConsoleTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConsoleReads, TextAsNumbers) {
  // The "text" setting takes words and the empty text as they are, so the conversion is left to
  // the getters.
  ASSERT_TRUE(console.set("text", GetParam().text));
  EXPECT_EQ(console.getIntValue(text), GetParam().intValue);
  EXPECT_EQ(console.getFloatValue(text), GetParam().floatValue);
  EXPECT_EQ(console.getBoolValue(text), GetParam().boolValue);
  EXPECT_EQ(console.getStringValue(text), GetParam().text);
}

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Each getter reads the number in front of the text and falls back to 0: "12abc" gives 12 and "x
// 300" gives 0. Only the integer saturates at 1e10, which a float still holds.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleReads,
    ::testing::Values(ValueCase{"Whole", "1000", 1000, 1000, true},
                      ValueCase{"TruncatedTowardZero", "-2.7", -2, -2.7f, true},
                      ValueCase{"HalfIsFalse", "0.5", 0, 0.5f, false},
                      ValueCase{"SaturatesUp", "1e10", kIntMax, 1e10f, true},
                      ValueCase{"SaturatesDown", "-1e10", kIntMin, -1e10f, true},
                      ValueCase{"LeadingNumber", "12abc", 12, 12, true},
                      ValueCase{"NoNumber", "x 300", 0, 0, false},
                      ValueCase{"Empty", "", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, UnknownNamesAreErrorsOrEmptyValues) {
  EXPECT_FALSE(console.set("nothing", "1"));
  EXPECT_FALSE(console.execute("nothing", {}));
  EXPECT_EQ(errors.size(), 2u);
  // Looking up an unknown name still gives an id that can be passed to the getters, which answer 0
  // and an empty text.
  const host::SettingId unknown = console.getCvar("nothing");
  EXPECT_EQ(console.getIntValue(unknown), 0);
  EXPECT_EQ(console.getStringValue(unknown), "");
}

TEST_F(ConsoleTest, RegisteringANameAgainKeepsTheSetting) {
  console.set("limited", "9");
  // The second call returns the first one's id, and its "1" does not replace the 9 set before.
  EXPECT_EQ(console.registerCvar("limited", "1", "", true, false, 0, false, 0, true), limited);
  EXPECT_EQ(value("limited"), "9");
  EXPECT_EQ(console.settings().size(), 3u);
}

TEST_F(ConsoleTest, HandlerThatThrowsIsReportedAndTheValueStays) {
  console.addOnValueChanged(text, [](const std::string&, CVarWrapper setting) {
    // The wrapper already reads the new value, as "bad x" shows: the value is stored before the
    // handlers run.
    throw std::invalid_argument("bad " + setting.getStringValue());
  });
  // False here tells of the failed handler, not of a refused value: "x" stays stored. A caller
  // cannot take false to mean that nothing changed.
  EXPECT_FALSE(console.set("text", "x"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "text: bad x");
  ASSERT_TRUE(console.lastFailure());
  EXPECT_EQ(console.lastFailure()->kind, testhost::HandlerFailure::Kind::InvalidArgument);
  EXPECT_EQ(value("text"), "x");
}

TEST_F(ConsoleTest, CommandsRunWithTheirWordsAndThrowSafely) {
  std::vector<std::string> seen;
  console.registerNotifier(
      "words", [&](const std::vector<std::string>& words) { seen = words; }, "", 0);
  console.registerNotifier(
      "fails", [](const std::vector<std::string>&) { throw std::out_of_range("far"); }, "", 0);
  EXPECT_TRUE(console.execute("words", {"a", "b"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(console.execute("fails", {}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "fails: far");
  // The kind follows the type of the exception thrown, here std::out_of_range, while its text goes
  // into the error after the command's name.
  EXPECT_EQ(console.lastFailure()->kind, testhost::HandlerFailure::Kind::OutOfRange);
}

TEST_F(ConsoleTest, HandlersAddedDuringASetRunFromTheNextSetOn) {
  int later = 0;
  // Each run adds one more handler to the setting being set. If additions took part in the set
  // under way, `later` would be 1 after "a" and 3 after "b".
  console.addOnValueChanged(text, [&](const std::string&, CVarWrapper setting) {
    setting.addOnValueChanged([&](const std::string&, CVarWrapper) { ++later; });
  });
  console.set("text", "a");
  console.set("text", "b");
  // The handler added during the set to "a" runs first after "b"; the one added then waits.
  EXPECT_EQ(later, 1);
}

}  // namespace
