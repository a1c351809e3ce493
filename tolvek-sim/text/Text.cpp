// Small texts made with to_chars and from_chars: a vector written in place, a whole number read.
#include "tolvek-sim/text/Text.h"

#include <charconv>

namespace tolvek_sim {

VectorText::VectorText(const Vector& v) {
  char* const end = text_.data() + text_.size();
  char* at = text_.data();
  *at++ = '(';
  for (const float component : {v.x, v.y, v.z}) {
    if (at != text_.data() + 1) {
      *at++ = ',';
      *at++ = ' ';
    }
    // The result's error can go unchecked because the room suffices: 45 bytes for the components,
    // 4 for separators and 2 for parentheses make 51 of 64.
    at = std::to_chars(at, end, component).ptr;
  }
  *at++ = ')';
  size_ = static_cast<std::size_t>(at - text_.data());
}

std::string vectorText(const Vector& v) { return std::string(VectorText(v).view()); }

std::string escapedMarkup(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // One pass over the input keeps the & of an entity just written from being escaped again; text
    // escaped before the call is escaped twice.
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string counted(std::int64_t count, std::string_view noun) {
  return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

std::optional<std::int64_t> wholeNumber(std::string_view word) {
  std::int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [next, error] = std::from_chars(word.data(), end, value);
  // Leftover characters refuse a word such as 12x; an empty word, a leading plus or blank, or a
  // value beyond 64 bits fails in from_chars.
  if (error != std::errc{} || next != end) return std::nullopt;
  return value;
}

}  // namespace tolvek_sim
