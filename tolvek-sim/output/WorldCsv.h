// The world tick by tick as comma-separated values for spreadsheets: ball, box and bounces.
#pragma once

#include <ostream>
#include <string>

#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// The world tick by tick as comma-separated values for spreadsheets: a header line, then
/// one line for each tick with the ball's location and velocity, the bounds of the box's
/// corners as the latest frame drew them, and what the ball bounced off ("box", "floor",
/// "ceiling", "side wall", "back wall", joined by "+"). A cell is empty where there is no
/// ball or no box drawn.
class WorldCsv {
 public:
  /// Writes the header to `out`, which must outlive the table.
  explicit WorldCsv(std::ostream& out);

  void row(const TickState& state);

 private:
  std::ostream& out_;
  std::string line_;  ///< the row being built; kept to reuse its storage
};

/// What the ball bounced off in the tick: "box", "floor+side wall", or "" for nothing.
std::string bounceText(const TickState& state);

}  // namespace tolvek_sim
