// What a command's usage text makes of the arguments given: which form they fit, or why
// none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "tolvek-sim/commands/Usage.h"

namespace tolvek::test {
namespace {

using tolvek_sim::CommandError;
using tolvek_sim::Usage;

// A form is an index counted from 0, so a negative number can't be mistaken for one once the index
// is cast to int.
constexpr int kWrong = -1;  ///< the arguments fit no form, and the usage is to be shown

struct UsageCase {
  const char* name;
  const char* usage;
  std::vector<std::string> args;
  // Compared when the arguments fit or when the usage is to be shown; a case with a reason is
  // judged by that reason alone, though it holds kWrong too.
  int form;            ///< the form they fit, or kWrong
  std::string reason;  ///< or the reason they are refused
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageMatch : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageMatch, Fits) {
  const UsageCase& c = GetParam();
  const auto result = Usage(c.usage).match(c.args);
  // The result holds either the index of a form or an error, and get_if gives null for the error,
  // so what follows the return deals with refusals only.
  if (const std::size_t* form = std::get_if<std::size_t>(&result)) {
    EXPECT_EQ(static_cast<int>(*form), c.form);
    EXPECT_TRUE(c.reason.empty());
    return;
  }
  const CommandError& error = std::get<CommandError>(result);
  // No reason means that the count or the form is wrong, while a reason comes as Failed with its
  // exact words.
  if (c.reason.empty()) {
    EXPECT_EQ(c.form, kWrong);
    EXPECT_EQ(error.kind, CommandError::Kind::WrongArguments);
  } else {
    EXPECT_EQ(error.kind, CommandError::Kind::Failed);
    EXPECT_EQ(error.reason, c.reason);
  }
}

// A bar between blanks parts two forms, so "none" fits form 1 of "X Y Z VX VY VZ | none"; a bar
// without blanks, as in "0|1", parts the choices of one argument of form 0. A value outside such
// choices is refused with a reason, but a lone word that misses "none" only gets the usage.
INSTANTIATE_TEST_SUITE_P(
    Forms, UsageMatch,
    ::testing::Values(
        UsageCase{"NoArguments", "", {}, 0, ""},
        UsageCase{"NoArgumentsGivenOne", "", {"x"}, kWrong, ""},
        UsageCase{"Values", "X Y Z VX VY VZ | none", {"1", "2", "3", "4", "5", "6"}, 0, ""},
        UsageCase{"TheOtherForm", "X Y Z VX VY VZ | none", {"none"}, 1, ""},
        UsageCase{"ALoneWordMistyped", "X Y Z VX VY VZ | none", {"nothing"}, kWrong, ""},
        UsageCase{"TooFew", "X Y Z VX VY VZ | none", {"1", "2"}, kWrong, ""},
        UsageCase{"Choice", "0|1", {"1"}, 0, ""},
        UsageCase{"NoChoice", "0|1", {"2"}, kWrong, "argument 1, \"2\", is neither 0 nor 1"},
        UsageCase{"OptionalLeftOut", "[N]", {}, 0, ""},
        UsageCase{"OptionalGiven", "[N]", {"5"}, 0, ""},
        UsageCase{"OptionalAndOneMore", "[N]", {"5", "6"}, kWrong, ""},
        UsageCase{"OptionalChoice",
                  "[arena|open]",
                  {"closed"},
                  kWrong,
                  "argument 1, \"closed\", is neither arena nor open"},
        UsageCase{"LastOptional", "X Y Z TX TY TZ [FOV]", {"1", "2", "3", "4", "5", "6"}, 0, ""},
        UsageCase{"LastOptionalGiven",
                  "X Y Z TX TY TZ [FOV]",
                  {"1", "2", "3", "4", "5", "6", "7"},
                  0,
                  ""},
        UsageCase{"AnyNumber", "[TEXT...]", {"a", "b", "c"}, 0, ""},
        UsageCase{"AnyNumberOfNone", "[TEXT...]", {}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An optional file doesn't count as taking one, and an optional argument is still an argument, so
// "[N]" isn't none.
TEST(Usage, TakesFileOnlyForOneFile) {
  EXPECT_TRUE(Usage("FILE").takesFile());
  EXPECT_FALSE(Usage("[FILE]").takesFile());
  EXPECT_FALSE(Usage("W H").takesFile());
  EXPECT_TRUE(Usage("").none());
  EXPECT_FALSE(Usage("[N]").none());
}

}  // namespace
}  // namespace tolvek::test
