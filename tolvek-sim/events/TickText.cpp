// A tick's text built in place: the count, then its time in seconds with two decimals.
#include "tolvek-sim/events/TickText.h"

#include <charconv>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

// Text is built from left to right in one fixed buffer: each helper writes at size_ and moves it
// on, so the order of calls is the order of the output, and only the first size_ bytes hold text.
TickText::TickText(std::int64_t tick) {
  append("tick ");
  appendTick(tick);
  append(" (");
  appendSeconds(tick);
  append(" s)");
}

TickText::TickText(std::int64_t first, std::int64_t last) {
  append("ticks ");
  appendTick(first);
  append("-");
  appendTick(last);
  append(" (");
  appendSeconds(first);
  append("-");
  appendSeconds(last);
  append(" s)");
}

// Nothing here checks for room: the pieces a constructor joins must fit the 96 bytes of text_
// together.
void TickText::append(std::string_view text) {
  text.copy(text_.data() + size_, text.size());
  size_ += text.size();
}

void TickText::appendTick(std::int64_t tick) {
  size_ = static_cast<std::size_t>(
      std::to_chars(text_.data() + size_, text_.data() + text_.size(), tick).ptr - text_.data());
}

void TickText::appendSeconds(std::int64_t tick) {
  // Dividing as double keeps the fraction: tick 200 at 120 ticks a second becomes 1.67.
  const double seconds = static_cast<double>(tick) / BallPhysics::kTicksPerSecond;
  size_ = static_cast<std::size_t>(std::to_chars(text_.data() + size_, text_.data() + text_.size(),
                                                 seconds, std::chars_format::fixed, 2)
                                       .ptr -
                                   text_.data());
}

std::string secondsText(std::int64_t tick) {
  const double seconds = static_cast<double>(tick) / BallPhysics::kTicksPerSecond;
  char text[48];
  // to_chars writes no terminating zero, so the string is made from the range up to the end it
  // returns.
  return std::string(
             text,
             std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2).ptr) +
         " s";
}

}  // namespace tolvek_sim
