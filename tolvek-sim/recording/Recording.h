// The session tick by tick in bounded memory, for the replay, the plots and the world table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/World.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/ProjectedBounds.h"

namespace tolvek_sim {

/// The world at the end of one tick, as the replay, the plots and the world table show it.
struct TickState {
  std::int64_t tick = 0;  ///< the ticks completed before this one: the trace's stamp
  bool hasBall = false;
  Vector ball{};          ///< the first ball's location
  Vector ballVelocity{};  ///< its velocity
  Vector ballSpin{};      ///< its angular velocity, rad/s
  bool hasCar = false;
  Vector car{};  ///< the car's location
  /// The bounds of the points the plug-in projected in the latest frame: the box's corners.
  PointBounds box;
  bool boxBounce = false;     ///< the plug-in gave the ball a velocity during the tick
  std::uint8_t surfaces = 0;  ///< the Surface bits the ball bounced off during the tick
  Vector bounceAt{};          ///< where the ball was at the first bounce of the tick
  bool newBall = false;       ///< the ball was put down since the tick before
  Net goal = Net::None;       ///< the net the ball scored in during the tick
};

/// How the world of a frame is seen and what it holds.
struct View {
  testhost::Camera camera;
  Vector2 canvasSize;
  WorldShape shape;
  float ballRadius;

  bool operator==(const View& other) const;
};

/// The session tick by tick, in bounded memory whose storage is reserved up front, so that
/// recording allocates nothing. It keeps at most kMaxFrames frames: when full it keeps every
/// second frame and from then on records every second tick, joining the bounces of the
/// ticks it leaves out to the next frame it keeps. Each frame holds the plug-in's lines of
/// the latest frame drawn by then; frames drawn alike share them, and the lines of frames
/// drawn between two kept ones are not kept.
class Recording {
 public:
  static constexpr std::size_t kMaxFrames = 20000;
  /// Room for this many lines in each frame before frames are thinned early.
  static constexpr std::size_t kLinesPerFrame = 12;
  static constexpr std::size_t kMaxViews = 256;

  /// One frame of the replay.
  struct Frame {
    TickState state;
    std::uint32_t lineSet;  ///< index into lineSets(); kNoLines when nothing was drawn yet
    std::uint32_t view;     ///< index into views()
  };
  /// A run of lines in lines().
  struct LineSet {
    std::uint32_t first;
    std::uint32_t count;
  };
  static constexpr std::uint32_t kNoLines = 0xFFFFFFFF;

  Recording();

  /// The plug-in gave the ball a velocity; the ball is at `at`.
  void boxBounce(const Vector& at);
  /// The ball scored in `net`.
  void goal(Net net) { current_.goal = net; }
  /// The ball bounced off `surfaces` at `at`.
  void surfaceBounce(std::uint8_t surfaces, const Vector& at);
  /// A new ball was put down.
  void ballPlaced() { current_.newBall = true; }
  /// A frame was drawn on `canvas`: its lines are shown from now on. The canvas keeps them
  /// until its next frame, and is read when the next frame of the recording is kept.
  /// `projected` notes the bounds of what the latest frame projected, which each tick's
  /// state holds from now on; it must outlive the recording.
  void frameDrawn(const testhost::Canvas& canvas, const ProjectedBounds& projected);
  /// The tick stamped `tick` ends with the world as `world` holds it, its first ball
  /// spinning at `ballSpin`, seen as `view`.
  /// Returns its state, every tick, whether or not it is kept.
  const TickState& endTick(std::int64_t tick, const testhost::World& world, const View& view,
                           const Vector& ballSpin = {});

  /// What no frame holds yet: a ball put down and the bounces since the latest frame kept,
  /// in the ticks left out since and before the next tick, joined as a frame joins them.
  TickState sinceLatestFrame() const;

  const std::vector<Frame>& frames() const { return frames_; }
  const std::vector<LineSet>& lineSets() const { return lineSets_; }
  const std::vector<testhost::DrawnLine>& lines() const { return lines_; }
  const std::vector<View>& views() const { return views_; }
  /// Ticks between kept frames.
  std::int64_t stride() const { return stride_; }
  /// Every tick recorded, kept or not.
  std::int64_t ticks() const { return ticks_; }

 private:
  /// Keeps every second frame, and only the lines and views those still show.
  void thin();
  /// Drops the line sets and views that no frame shows any more.
  void compact();
  /// Makes the lines of the latest frame drawn the shown line set, when they are new.
  void keepDrawnLines();
  std::uint32_t viewIndex(const View& view);

  std::vector<Frame> frames_;
  std::vector<LineSet> lineSets_;
  std::vector<testhost::DrawnLine> lines_;
  std::vector<View> views_;
  TickState current_;  ///< the tick being recorded
  TickState ended_;    ///< the tick recorded last
  TickState pending_;  ///< the ticks left out since the last kept frame, joined
  const ProjectedBounds* projected_ = nullptr;  ///< notes what the latest frame projected
  /// The canvas of a frame drawn since the last frame kept, whose lines are still to be kept.
  const testhost::Canvas* drawnOn_ = nullptr;
  std::uint32_t shownLines_ = kNoLines;  ///< the line set the latest frame drew
  std::int64_t stride_ = 1;
  std::int64_t sinceKept_ = 0;  ///< ticks since the last kept frame
  std::int64_t ticks_ = 0;
};

}  // namespace tolvek_sim
