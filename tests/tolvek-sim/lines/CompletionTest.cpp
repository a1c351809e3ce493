// Tab's completion of names and file names, the history's path, choices listed, typed bytes kept.
#include "tolvek-sim/lines/Completion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TemporaryFolder.h"
#include "tolvek-sim/lines/EditedLines.h"
#include "tolvek-sim/lines/HistoryPath.h"
#include "tolvek-sim/lines/TypedBytes.h"

namespace {

using Words = std::vector<std::string>;

// Deliberately out of alphabetical order, since the choices are expected sorted. Several names
// share a start, such as tolvek_x_s, so that a word can be completed in part.
const Words kNames{"tolvek_x_size", "tolvek_x_speed", "tolvek_bouncyness",
                   "tolvek_place",  "sim_tick",       "sim_svg",
                   "help",          "sim_help"};

// Both the name tests and the file tests pass this, so sim_svg is the only command here whose
// argument is completed as a file name.
bool takesFile(std::string_view command) { return command == "sim_svg"; }

struct CompleteCase {
  const char* name;
  std::string line;  ///< before the cursor
  // Where the word to replace begins, counted from the start of the line: 5 for "help tolvek_pl",
  // past "help" and its blank.
  std::size_t start;
  // What stands in place of the word: a finished name ends with a blank, a partial one doesn't,
  // and a word that nothing matches stays as typed.
  std::string replacement;
  // Filled only when the word can't be taken any further and several names fit.
  Words choices;
  friend void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.name; }
};

class CompleteName : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteName, Line) {
  const CompleteCase& c = GetParam();
  // The words after a name: what a switch and a room take.
  const auto choices = [](std::string_view name) -> Words {
    if (name == "tolvek_x_speed") return {"0", "1"};
    // A choice that must not be offered: sim_svg takes a file, and file names go before choices,
    // so "nev" stays as it is.
    if (name == "sim_svg") return {"never"};
    return name == "sim_tick" ? Words{"arena", "open"} : Words{};
  };
  const tolvek_sim::Completion completion =
      tolvek_sim::complete(c.line, kNames, &takesFile, choices);
  EXPECT_EQ(completion.start, c.start);
  EXPECT_EQ(completion.replacement, c.replacement);
  EXPECT_EQ(completion.choices, c.choices);
}

// "tolvek_x" fits two names and grows to their common start, "tolvek_x_s", without a list; from
// there nothing more is sure, so the same two names are listed. Choices are offered for the first
// word after the command only: "sim_tick o" becomes "open ", but the "a" in "sim_tick open a"
// isn't completed to "arena".
INSTANTIATE_TEST_SUITE_P(
    Lines, CompleteName,
    ::testing::Values(CompleteCase{"OneName", "tolvek_bou", 0, "tolvek_bouncyness ", {}},
                      CompleteCase{"AsFarAsSure", "tolvek_x", 0, "tolvek_x_s", {}},
                      CompleteCase{"ListsWhenNoFurther", "tolvek_x_s", 0, "tolvek_x_s",
                                   Words{"tolvek_x_size", "tolvek_x_speed"}},
                      CompleteCase{"AfterBlanks", "  sim_t", 2, "sim_tick ", {}},
                      CompleteCase{"AfterHelp", "help tolvek_pl", 5, "tolvek_place ", {}},
                      CompleteCase{"NotASecondName", "tolvek_place tolvek_pl", 13, "tolvek_pl", {}},
                      CompleteCase{"AValue", "tolvek_x_size 10", 14, "10", {}},
                      CompleteCase{"AChoice", "sim_tick o", 9, "open ", {}},
                      CompleteCase{"ListsTheChoices", "tolvek_x_speed ", 15, "", Words{"0", "1"}},
                      CompleteCase{"NoChoiceAsASecondWord", "sim_tick open a", 14, "a", {}},
                      CompleteCase{"AFileNameBeforeChoices", "sim_svg nev", 8, "nev", {}},
                      CompleteCase{"NothingStartsSo", "zz", 0, "zz", {}},
                      CompleteCase{
                          "EveryName", "", 0, "",
                          Words{"help", "sim_help", "sim_svg", "sim_tick", "tolvek_bouncyness",
                                "tolvek_place", "tolvek_x_size", "tolvek_x_speed"}}),
    [](const auto& info) { return std::string(info.param.name); });

/// A folder of files to complete the names of, one for each test, since tests may run at
/// the same time.
class CompleteFile : public ::testing::Test {
 protected:
  CompleteFile()
      : folder(tolvek::support::newTemporaryFolder(
            std::string("tolvek-complete-test-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Makes the test's own folder as well if it isn't there yet, so the files below have somewhere
    // to go.
    std::filesystem::create_directories(folder / "plots");
    // Two names share "pic", one of them has a blank that needs quotes, and one is hidden; with
    // the folder plots, the names that aren't hidden share just "p".
    for (const char* name : {"picture.svg", "pic two.svg", ".hidden.svg"}) {
      std::ofstream(folder / name) << "x";
    }
  }
  ~CompleteFile() override { std::filesystem::remove_all(folder); }

  tolvek_sim::Completion complete(const std::string& line) const {
    return tolvek_sim::complete(line, kNames, &takesFile);
  }
  // Slashes go forward on any platform, as the replacements are expected to have them. An empty
  // name gives the folder with a slash at its end, which asks for what is inside it.
  std::string in(const std::string& name) const { return (folder / name).generic_string(); }

  std::filesystem::path folder;
};

TEST_F(CompleteFile, AfterACommandThatTakesOne) {
  EXPECT_EQ(complete("sim_svg " + in("pictu")).replacement, in("picture.svg") + " ");
  // A folder ends with a slash and no blank, so that typing can go on into it.
  EXPECT_EQ(complete("sim_svg " + in("pl")).replacement, in("plots") + "/");
  const tolvek_sim::Completion both = complete("sim_svg " + in("pic"));
  EXPECT_EQ(both.replacement, in("pic"));
  // The replacement keeps the whole path, but the choices show only the last part of it.
  EXPECT_EQ(both.choices, (Words{"pic two.svg", "picture.svg"}));
  EXPECT_EQ(complete("sim_tick " + in("pictu")).replacement, in("pictu")) << "takes no file";
}

TEST_F(CompleteFile, BlanksGetQuotes) {
  // The opening quote belongs to the word replaced, and a finished name gets its closing quote
  // before the blank.
  EXPECT_EQ(complete("sim_svg \"" + in("pic t")).replacement, "\"" + in("pic two.svg") + "\" ");
}

TEST_F(CompleteFile, HiddenOnlyWhenAsked) {
  // Had the hidden file counted, the names would have no start in common and the "p" couldn't be
  // filled in.
  EXPECT_EQ(complete("sim_svg " + in("")).replacement, in("p"));
  EXPECT_EQ(complete("sim_svg " + in("p")).choices,
            (Words{"pic two.svg", "picture.svg", "plots/"}));
  EXPECT_EQ(complete("sim_svg " + in(".")).replacement, in(".hidden.svg") + " ");
}

struct HistoryCase {
  const char* name;
  // Null stands for a variable that isn't set, unlike an empty one; both lead to the next place to
  // look.
  const char* xdgStateHome;
  const char* home;
  const char* path;  ///< null for none
  friend void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }
};

class HistoryPath : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryPath, FromTheEnvironment) {
  const HistoryCase& c = GetParam();
  // The values are passed in, so the cases needn't change the environment of the process.
  const std::optional<std::filesystem::path> path = tolvek_sim::historyPath(c.xdgStateHome, c.home);
  if (c.path == nullptr) {
    EXPECT_FALSE(path) << *path;
  } else {
    // Ends the test here when there is no path, since the next line reads it.
    ASSERT_TRUE(path);
    EXPECT_EQ(path->generic_string(), c.path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variables, HistoryPath,
    ::testing::Values(
        HistoryCase{"StateHome", "/s", "/h", "/s/tolvek-sim/history"},
        HistoryCase{"Home", nullptr, "/h", "/h/.local/state/tolvek-sim/history"},
        HistoryCase{"RelativeStateHomeIgnored", "s", "/h", "/h/.local/state/tolvek-sim/history"},
        HistoryCase{"EmptyStateHomeIgnored", "", "/h", "/h/.local/state/tolvek-sim/history"},
        HistoryCase{"Neither", nullptr, nullptr, nullptr},
        HistoryCase{"EmptyHome", nullptr, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(ChoicesText, ShowsEachNameEscapedInColumns) {
  // A column for each character: "\xc3\xa9t\xc3\xa9" takes three, the escaped names as shown.
  EXPECT_EQ(tolvek_sim::choicesText({"\xc3\xa9t\xc3\xa9", "\x1b[31mred", "\xff.svg"}, 40),
            "\n\xc3\xa9t\xc3\xa9" + std::string(10, ' ') + "\\x1b[31mred  \\xff.svg\n");
  // Columns are 3 + 2 = 5 wide; a third name would end at 5 + 5 + 1 = 11, past 10, so it starts a
  // new line. Names run along the lines, with no blanks after the last.
  EXPECT_EQ(tolvek_sim::choicesText({"abc", "de", "f"}, 10), "\nabc  de\nf\n");
}

/// Runs a test in the language of UTF-8 and puts the one before back after it.
class TypedBytes : public ::testing::Test {
 protected:
  // Called with null, setlocale only tells the current locale. Its text is copied, since a later
  // call may overwrite it.
  TypedBytes() : before_(std::setlocale(LC_CTYPE, nullptr)) {
    // Systems differ in how they spell this locale, and a null result means that the first
    // spelling isn't known.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
  ~TypedBytes() override { std::setlocale(LC_CTYPE, before_.c_str()); }

 private:
  std::string before_;
};

TEST_F(TypedBytes, EveryByteComesBackAsTyped) {
  for (const std::string& bytes :
       {std::string("plain"), std::string("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"),
        std::string("\xff\xfe.svg"), std::string("cut \xe2\x82"), std::string("\xe2\x82x"),
        std::string("\xc3\xc3\xa9")}) {
    // Covers bytes that aren't UTF-8 and characters cut short, which a file name may hold and
    // which have to survive editing unchanged.
    EXPECT_EQ(tolvek_sim::bytesOf(tolvek_sim::charactersOf(bytes)), bytes) << bytes;
  }
  // Whole characters are characters, for the editor to show; the rest a character each.
  EXPECT_EQ(tolvek_sim::charactersOf("\xc3\xa9"), std::wstring(1, L'\u00e9'));
  // The literal is in two parts because the "a" would otherwise be read as a further digit of
  // \x82. The stray byte, the two bytes of the unfinished character and the "a" make four.
  EXPECT_EQ(tolvek_sim::charactersOf("\xff\xe2\x82"
                                     "a")
                .size(),
            4u);
}

TEST_F(TypedBytes, ACharacterComesWhenItsLastByteDoes) {
  tolvek_sim::ByteDecoder decoder;
  std::wstring characters;
  decoder.take('\xe2', characters);
  decoder.take('\x82', characters);
  EXPECT_EQ(characters, L"");
  decoder.take('\xac', characters);
  EXPECT_EQ(characters, std::wstring(1, L'\u20ac'));
  decoder.take('\xe2', characters);
  // The input ends inside a character, so finish() hands over the waiting byte as a character of
  // its own, added after the one already there.
  decoder.finish(characters);
  EXPECT_EQ(tolvek_sim::bytesOf(characters), "\xe2\x82\xac\xe2");
}

}  // namespace
