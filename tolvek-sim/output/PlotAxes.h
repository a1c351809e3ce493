// The axes of the session's plots: values at round steps, and times marked at round seconds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvek_sim {

/// A value axis marked at whole steps: from `low` to `high`, both whole multiples of `step`.
struct RoundedAxis {
  double low;
  double high;
  double step;  ///< 1, 2, 2.5 or 5 times a power of ten

  /// The marks from low to high, a step apart, each a whole multiple of the step.
  std::vector<double> marks() const;
  /// `value` written with as many decimals as the step needs: "1500", "2.5", "-0.25".
  std::string label(double value) const;
};

/// The axis with the smallest rounded step that covers `low` to `high` in at most `most`
/// steps (`most` at least 2). A range of no width is widened to one unit above it, or to
/// a unit each side of zero.
RoundedAxis roundedAxis(double low, double high, int most);

/// The round times to mark time at, in ticks: 1, 2 or 5 ticks, 0.05, 0.1, 0.2, 0.5, 1, 2,
/// 5, 10, 15 or 30 s, 1, 2, 5, 10, 15 or 30 minutes, an hour. The replay page's timeline
/// marks time at them too (its data's `timeSteps`).
inline constexpr std::array<std::int64_t, 20> kRoundTimes{
    1,    2,    5,    6,    12,    24,    60,    120,    240,    600,
    1200, 1800, 3600, 7200, 14400, 36000, 72000, 108000, 216000, 432000};

/// How many ticks apart to mark time over `span` ticks in at most `most` gaps: the
/// smallest of kRoundTimes that fits, or its last doubled as often as needed.
std::int64_t timeStep(std::int64_t span, int most);

/// "2 s", "0.5 s", "0.05 s": the time at the start of tick `tick`, with as many decimals
/// as marks `step` ticks apart need (at most 2, as the log writes a tick's time).
std::string secondsMark(std::int64_t tick, std::int64_t step);

}  // namespace tolvek_sim
