// The game as a plug-in reaches it: free play, the car and balls, drawables and hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Vector.h"

class CanvasWrapper;

namespace host {

/// Names one object of the game: the running local game, its car, its ball list, a ball.
/// Issued by the host and meaningful only to it; the plug-in only hands it back, within the
/// call in which it got it. An absent object (no car, no such ball) has an id too.
using ObjectId = std::uint64_t;

/// Runs once per drawn frame with that frame's canvas.
using DrawHandler = std::function<void(CanvasWrapper canvas)>;

/// Runs each time the game runs the hooked function, with that function's name.
using EventHandler = std::function<void(const std::string& eventName)>;

/// The game as a plug-in reaches it: free play, the local game's car and balls, drawables
/// and event hooks.
///
/// Who calls: the plug-in, through GameWrapper and the wrappers it hands out, from inside
/// onLoad or a handler that the host is running; never from another thread, never after
/// onUnload.
/// What the host guarantees:
/// - handlers run on the host's thread, one at a time, never after onUnload has returned;
/// - the game does not change during a plug-in's call except through that call's own
///   operations;
/// - every query answers, also outside a running game: with no local game the car is
///   null and the ball list empty; a null actor reads as the origin and ignores velocities;
/// - a handler may unregister itself (UnregisterDrawables, UnhookEvent) during its own call;
/// - no operation throws, and none allocates unless it stores a handler.
class Game {
 public:
  /// True while local free play runs.
  virtual bool IsInFreeplay() = 0;

  /// The running local game; a null one when none runs.
  virtual ObjectId GetGameEventAsServer() = 0;

  /// The player's car in that game; null when no local game runs.
  virtual ObjectId GetGameCar(ObjectId server) = 0;

  /// The game's ball list; empty when no local game runs.
  virtual ObjectId GetGameBalls(ObjectId server) = 0;

  /// Element `index` of a ball list; a null ball when there is none at that index. The ball
  /// stays valid after the list's handle is gone.
  virtual ObjectId Get(ObjectId balls, std::int32_t index) = 0;

  /// True when the actor (car or ball) is absent.
  virtual bool IsNull(ObjectId actor) = 0;

  /// The actor's position in world units.
  virtual Vector GetLocation(ObjectId actor) = 0;

  /// The actor's velocity in the ball's velocity unit.
  virtual Vector GetVelocity(ObjectId actor) = 0;

  /// Gives the actor that velocity; the ball moves with it from then on.
  virtual void SetVelocity(ObjectId actor, Vector velocity) = 0;

  /// Adds a drawable. Drawables accumulate: one registered twice runs twice per frame. One
  /// added while the drawables run (by one of them) runs from the next frame on.
  virtual void RegisterDrawable(DrawHandler handler) = 0;

  /// Removes this plug-in's drawables.
  virtual void UnregisterDrawables() = 0;

  /// Hooks a handler on a game function. Hooking a function this plug-in has hooked already
  /// replaces the earlier handler, so the handler runs once per call of the function. One
  /// hooked while the hooks run (by one of them) runs from the next call of the function on.
  virtual void HookEvent(const std::string& eventName, EventHandler handler) = 0;

  /// Removes this plug-in's handler from the game function.
  virtual void UnhookEvent(const std::string& eventName) = 0;

 protected:
  ~Game() = default;
};

}  // namespace host
