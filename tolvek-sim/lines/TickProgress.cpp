// The progress line drawn after a second, rewritten four times a second, and cleared at the end.
#include "tolvek-sim/lines/TickProgress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tolvek_sim {

namespace {

constexpr std::chrono::seconds kQuietStart{1};
constexpr std::chrono::milliseconds kRefresh{250};

}  // namespace

TickProgress::TickProgress(std::ostream* terminal, std::int64_t total, std::function<bool()> logOut)
    : terminal_(terminal),
      logOut_(std::move(logOut)),
      total_(total),
      start_(Clock::now()),
      shown_(start_) {}

TickProgress::~TickProgress() { clear(); }

void TickProgress::update(std::int64_t done) {
  if (terminal_ == nullptr) return;
  const Clock::time_point now = Clock::now();
  // A `width_` of 0 means no line is on the screen, so the first one waits for the quiet start
  // alone. Passing that also keeps `seconds` at 1 or more for the division below.
  if (now - start_ < kQuietStart || (width_ > 0 && now - shown_ < kRefresh)) return;
  // A refusal here leaves `shown_` as it was, so the next update asks again at once.
  if (logOut_ && !logOut_()) return;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = static_cast<double>(done) / seconds;
  std::string line = "sim_tick: " + std::to_string(done) + " of " + std::to_string(total_) +
                     " ticks, " + std::to_string(std::llround(rate)) + " ticks/s";
  // With nothing done yet the rate is 0 and no time left can be told. With 500 of 2000 done after
  // 2 s, the rate is 250 and 6 s are left.
  if (rate > 0) {
    const double left = static_cast<double>(total_ - done) / rate;
    line += ", " + std::to_string(std::llround(std::ceil(left))) + " s left";
  }
  // Blanks cover the end of a longer line written before.
  const std::size_t width = line.size();
  if (width < width_) line.append(width_ - width, ' ');
  *terminal_ << '\r' << line << std::flush;
  width_ = std::max(width_, width);
}

void TickProgress::stopped() {
  constexpr std::size_t kEchoWidth = 2;
  // Widened even from 0, so the echo is blanked when no progress line was drawn.
  width_ += kEchoWidth;
  clear();
}

void TickProgress::clear() {
  if (terminal_ == nullptr || width_ == 0) return;
  *terminal_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  // Makes a second call, such as the destructor's after stopped(), write nothing.
  width_ = 0;
}

}  // namespace tolvek_sim
