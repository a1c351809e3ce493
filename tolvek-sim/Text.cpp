/*
 * Formats vectors as text and parses words as signed 64-bit integers.
 */
#include "tolvek-sim/Text.h"

#include <charconv>

#include "testhost/NumberText.h"

namespace tolvek_sim {

std::string vectorText(const Vector& v) {
  return "(" + testhost::floatText(v.x) + ", " + testhost::floatText(v.y) + ", " +
         testhost::floatText(v.z) + ")";
}

std::optional<std::int64_t> wholeNumber(std::string_view word) {
  std::int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [next, error] = std::from_chars(word.data(), end, value);
  // The second test rejects leftovers: "12x" parses 12 but stops at x. Empty, overflowing or "+5"
  // words set the error.
  if (error != std::errc{} || next != end) return std::nullopt;
  return value;
}

}  // namespace tolvek_sim
