// A tick as a person reads it, "tick 1800 (15.00 s)", held in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// "tick 1800 (15.00 s)": a tick as a person reads it, counted from 0 as the trace stamps
/// it, with the time at its start beside it. Held in place: writing it to a stream
/// allocates nothing.
class TickText {
 public:
  explicit TickText(std::int64_t tick);
  /// "ticks 200-8000 (1.67-66.67 s)".
  TickText(std::int64_t first, std::int64_t last);

  std::string_view view() const { return {text_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  friend std::ostream& operator<<(std::ostream& out, const TickText& text) {
    return out.write(text.text_.data(), static_cast<std::streamsize>(text.size_));
  }

 private:
  void append(std::string_view text);
  void appendTick(std::int64_t tick);
  void appendSeconds(std::int64_t tick);

  std::array<char, 96> text_;
  std::size_t size_ = 0;
};

/// "15.00 s": the time at the start of tick `tick`.
std::string secondsText(std::int64_t tick);

}  // namespace tolvek_sim
