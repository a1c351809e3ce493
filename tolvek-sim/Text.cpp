#include "tolvek-sim/Text.h"

#include <charconv>

#include "sim/NumberText.h"

namespace simulator {

std::string vectorText(const Vector& v) {
  return "(" + sim::floatText(v.x) + ", " + sim::floatText(v.y) + ", " + sim::floatText(v.z) + ")";
}

std::optional<std::int64_t> wholeNumber(std::string_view word) {
  std::int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [next, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc{} || next != end) return std::nullopt;
  return value;
}

}  // namespace simulator
