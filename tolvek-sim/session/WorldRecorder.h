// What the world's ticks leave behind: the recording of the session and the world's table.
#pragma once

#include <cstdint>

#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/recording/ProjectedBounds.h"
#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// The recording of a session (for its replay page, its plots and the live pages) and the
/// world's table, a row each tick, written to the CSV when there is one. The world stepper
/// tells it what each tick did, on the session's thread, in the order the tick did it.
class WorldRecorder {
 public:
  /// Writes a row of the world table after each tick to `csv`; null writes none.
  void setCsv(WorldCsv* csv) { csv_ = csv; }

  /// A new ball was put down, which starts a new path.
  void ballPlaced() { recording_.ballPlaced(); }
  /// The plug-in gave the ball at `at` a velocity that changed it.
  void boxBounce(const Vector& at) { recording_.boxBounce(at); }
  /// The ball at `at` bounced off the world's `surfaces` this tick.
  void surfaceBounce(std::uint8_t surfaces, const Vector& at) {
    recording_.surfaceBounce(surfaces, at);
  }
  /// The ball scored in `net` this tick.
  void goal(Net net) { recording_.goal(net); }
  /// A frame was drawn on `canvas`, the box where `projected` saw it.
  void frameDrawn(const testhost::Canvas& canvas, const ProjectedBounds& projected) {
    recording_.frameDrawn(canvas, projected);
  }
  /// Tick `tick` ended with `world` as it is, its first ball spinning at `ballSpin`, seen
  /// through `view`: recorded, and a row of the world table written.
  void endTick(std::int64_t tick, const testhost::World& world, const View& view,
               const Vector& ballSpin) {
    const TickState& state = recording_.endTick(tick, world, view, ballSpin);
    if (csv_) csv_->row(state);
  }

  const Recording& recording() const { return recording_; }

 private:
  Recording recording_;
  WorldCsv* csv_ = nullptr;  ///< the world table's file, if one is written
};

}  // namespace tolvek_sim
