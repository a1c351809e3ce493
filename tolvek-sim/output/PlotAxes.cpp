// The plots' marks worked out as whole multiples of a step, written with the decimals it needs.
#include "tolvek-sim/output/PlotAxes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

namespace {

constexpr auto kTicksPerSecond = static_cast<std::int64_t>(BallPhysics::kTicksPerSecond);

/// `value` with `decimals` decimals, never "-0".
std::string fixed(double value, int decimals) {
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
  char text[48];
  return {text,
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr};
}

}  // namespace

std::vector<double> RoundedAxis::marks() const {
  std::vector<double> marks;
  const auto first = std::llround(low / step);
  const auto last = std::llround(high / step);
  for (auto n = first; n <= last; ++n) marks.push_back(static_cast<double>(n) * step);
  return marks;
}

std::string RoundedAxis::label(double value) const {
  int decimals = 0;
  for (double scaled = step; decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9;
       scaled *= 10) {
    ++decimals;
  }
  return fixed(value, decimals);
}

RoundedAxis roundedAxis(double low, double high, int most) {
  if (!(high > low)) {
    if (low == 0) {
      low = -1;
      high = 1;
    } else {
      high = low + 1;
    }
  }
  // From a power of ten at most the least step can be, up through 1, 2, 2.5 and 5 times it.
  // The powers are made by whole multiplications and one division, each rounded once, so
  // that every platform reaches the same numbers; and a value within a billionth of a step
  // of a mark counts as on it.
  int exponent = static_cast<int>(std::floor(std::log10((high - low) / most))) - 1;
  for (;; ++exponent) {
    double scale = 1;
    for (int k = 0; k < std::abs(exponent); ++k) scale *= 10;
    const double power = exponent < 0 ? 1 / scale : scale;
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
      const double step = factor * power;
      const double from = std::floor(low / step + 1e-9);
      const double to = std::ceil(high / step - 1e-9);
      if (to - from <= most) return {from * step, to * step, step};
    }
  }
}

std::int64_t timeStep(std::int64_t span, int most) {
  for (const std::int64_t step : kRoundTimes) {
    if (span <= step * most) return step;
  }
  std::int64_t step = kRoundTimes.back();
  while (span > step * most) step *= 2;
  return step;
}

std::string secondsMark(std::int64_t tick, std::int64_t step) {
  const int decimals = step % kTicksPerSecond == 0 ? 0 : step % (kTicksPerSecond / 10) == 0 ? 1 : 2;
  return fixed(static_cast<double>(tick) / static_cast<double>(kTicksPerSecond), decimals) + " s";
}

}  // namespace tolvek_sim
