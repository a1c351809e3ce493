// The box as the host sees it, and the news of it (BoxNews) when that changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testhost/Game.h"
#include "testhost/World.h"
#include "tolvek-sim/events/SessionEvent.h"
#include "tolvek-sim/recording/ProjectedBounds.h"

namespace tolvek_sim {

/// The box as the host sees it, and its news for the user when that changes. The
/// box is on while the plug-in has a drawable or a hook registered, and stands where the
/// corners it projects in a frame lie (`drawn` notes them). The host sees nothing else of it.
class BoxWatch {
 public:
  /// Watches what plug-ins do to `game`, which serves `world`, and the frames `drawn`
  /// notes; all must outlive it.
  BoxWatch(const testhost::Game& game, const testhost::World& world, const ProjectedBounds& drawn);

  /// What the host has seen so far, taken before a line of the plug-in runs.
  struct Reading {
    testhost::Game::Activity activity;  ///< the game's counts of the plug-in's calls
    bool on;                            ///< the box was on
  };
  Reading reading() const;

  /// The news once the plug-in's command `command` has run from `before`: the box switched
  /// on or off, or placed at the car; when it made no call that changes the game, that it
  /// changed nothing and the likely reason. Where the box stands is told at the next frame.
  /// Nothing when the command changed the box's state in no way the news tells.
  std::optional<BoxNews> afterCommand(std::string_view command, const Reading& before);
  /// A setting of the plug-in changed: where the box stands is told at the next frame, if
  /// it moved.
  void afterSetting();
  /// The news after tick `tick`: the plug-in switched the box on or off during it. Nothing
  /// when there is none; allocates nothing.
  std::optional<BoxNews> afterTick(std::int64_t tick);
  /// The news after a frame of tick `tick`: where the box stands, when a line of the plug-in
  /// ran since the last frame and the box is drawn elsewhere than in the frame before.
  /// Nothing otherwise.
  std::optional<BoxNews> afterFrame(std::int64_t tick);

  /// True when a line of the plug-in ran, the box on, since the last frame: that frame may
  /// show the box where it no longer stands.
  bool changedSinceFrame() const { return placeDue_; }

  /// "on, drawn at tick 12 (0.10 s) from (-500, -500, 17) to (500, 500, 1017), centre (0, 0, 517)"
  /// or "off, never drawn".
  std::string description() const;

 private:
  bool isOn() const;

  const testhost::Game& game_;
  const testhost::World& world_;
  const ProjectedBounds& drawn_;     ///< where the frames drew the box
  bool on_ = false;                  ///< as last told
  std::uint64_t registrations_ = 0;  ///< the game's registration calls when on_ was taken
  bool placeDue_ = false;            ///< tell where the box stands at the next frame
};

}  // namespace tolvek_sim
