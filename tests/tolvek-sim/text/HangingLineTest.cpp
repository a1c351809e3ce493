// A long line of the log as a terminal shows it: broken at blanks, later parts indented.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tolvek-sim/text/Wrap.h"

namespace {

struct HangingCase {
  const char* name;
  std::string line;
  // Counted in columns, with the indent of a later part included.
  std::size_t width;
  // The parts joined by newlines: the blank at a break is dropped, and no newline follows the last
  // part.
  std::string shown;
  friend void PrintTo(const HangingCase& c, std::ostream* os) { *os << c.name; }
};

class HangingLine : public ::testing::TestWithParam<HangingCase> {};

// The last argument, 4, is the indent, so each part after the first starts with four blanks.
TEST_P(HangingLine, BreaksAtBlanksWithinTheWidth) {
  EXPECT_EQ(tolvek_sim::hangingLine(GetParam().line, GetParam().width, 4), GetParam().shown);
}

// 86 characters long. At width 80 the first part ends after "(0, 0," at 76 columns, because the
// final number would bring it to 86.
const std::string kBounce =
    "tick 147 (1.23 s): ball bounced off +Z: velocity (0, 0, -781.6986) -> (0, 0, 781.6986)";

// At width 30, "    bounced off +Z: velocity" takes 28 columns and "(0," would make 32; without
// the indent it would fit at 28. The escape case stops at 25 columns, since " and" would reach 29.
// The accented words are five two-byte characters each: four words and three blanks are 43 bytes
// but 23 columns, so they fit in 24 and only the x moves down. In the last case "    b c" is 7
// columns and stays whole although the width given is 5, so so small a width is not taken
// literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, HangingLine,
    ::testing::Values(
        HangingCase{"FitsAsItIs", "a  b   c", 8, "a  b   c"},
        HangingCase{"ExactlyTheWidth", kBounce, kBounce.size(), kBounce},
        HangingCase{"NumbersStayWhole", kBounce, 80,
                    "tick 147 (1.23 s): ball bounced off +Z: velocity (0, 0, -781.6986) -> (0, "
                    "0,\n    781.6986)"},
        HangingCase{
            "LaterPartsKeepTheIndentInTheirWidth", kBounce, 30,
            "tick 147 (1.23 s): ball\n    bounced off +Z: velocity\n    (0, 0, -781.6986) -> "
            "(0,\n    0, 781.6986)"},
        HangingCase{"AWordLongerThanALineStandsAlone",
                    "see /a/very/long/folder/name/that/never/ends.svg now", 24,
                    "see\n    /a/very/long/folder/name/that/never/ends.svg\n    now"},
        HangingCase{"AnEscapeIsNeverCut", "name \\x1b[31m\\xff\\xfe\\x07 and so on and on", 28,
                    "name \\x1b[31m\\xff\\xfe\\x07\n    and so on and on"},
        HangingCase{"ACharacterIsAColumn",
                    "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
                    "\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                    "\xc3\xa9 x",
                    24,
                    "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
                    "\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                    "\xc3\xa9\n    x"},
        HangingCase{"NoNarrowerThanTheIndentAndTwenty", std::string(30, 'a') + " b c", 5,
                    std::string(30, 'a') + "\n    b c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
