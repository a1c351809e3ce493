// The host's game as plug-ins reach it: the world's free play, car and balls, drawables and hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/Canvas.h"
#include "host/Game.h"
#include "testhost/ErrorSink.h"
#include "testhost/HandlerList.h"
#include "testhost/World.h"

namespace testhost {

class Trace;

/// The host's game as plug-ins reach it: the world's free play, car and balls, the
/// drawables and the event hooks. A handler that throws is reported and the rest run on.
class Game final : public host::Game {
 public:
  /// What plug-ins have done to the game so far, counted. A host compares two readings to
  /// tell its user what a command did.
  struct Activity {
    std::uint64_t registrations = 0;  ///< calls that register or remove drawables or hooks
    std::uint64_t velocitySets = 0;   ///< calls that set a velocity
    std::uint64_t missingCars = 0;    ///< times the car was asked whether it is null, and was
    std::uint64_t carReads = 0;       ///< reads of the car's location

    /// Calls that change the game's state: the two kinds above.
    std::uint64_t changes() const { return registrations + velocitySets; }
  };

  /// Told after each velocity a plug-in sets on a ball: the ball's index, its velocity
  /// before and after.
  using BallVelocityObserver = std::function<void(std::size_t ball, Vector before, Vector after)>;

  /// Serves `world`, which must outlive the game.
  Game(World& world, ErrorSink errors);

  /// Records every call a plug-in makes, and each handler run, from now on; null records
  /// nothing.
  void setTrace(Trace* trace) { trace_ = trace; }
  void setBallVelocityObserver(BallVelocityObserver observer) {
    ballVelocityObserver_ = std::move(observer);
  }

  /// The game runs the function `eventName`: each handler hooked on it runs once.
  void runEvent(const std::string& eventName);
  /// A frame is drawn on `canvas`: each drawable runs once.
  void drawFrame(host::Canvas& canvas);

  std::size_t drawableCount() const { return drawables_.size(); }
  std::size_t hookCount() const { return hooks_.size(); }
  const Activity& activity() const { return activity_; }

  /// Forgets every drawable and hook. Not to be called while one runs.
  void clear();

  bool IsInFreeplay() override;
  host::ObjectId GetGameEventAsServer() override;
  host::ObjectId GetGameCar(host::ObjectId server) override;
  host::ObjectId GetGameBalls(host::ObjectId server) override;
  host::ObjectId Get(host::ObjectId balls, std::int32_t index) override;
  bool IsNull(host::ObjectId actor) override;
  Vector GetLocation(host::ObjectId actor) override;
  Vector GetVelocity(host::ObjectId actor) override;
  void SetVelocity(host::ObjectId actor, Vector velocity) override;
  void RegisterDrawable(host::DrawHandler handler) override;
  void UnregisterDrawables() override;
  void HookEvent(const std::string& eventName, host::EventHandler handler) override;
  void UnhookEvent(const std::string& eventName) override;

 private:
  struct Hook {
    std::string eventName;
    host::EventHandler handler;
  };

  /// The car or ball an id names, or null when it is absent.
  Body* body(host::ObjectId actor);
  /// "car" or "ball", for the trace.
  static const char* actorName(host::ObjectId actor);

  World& world_;
  ErrorSink errors_;
  Trace* trace_ = nullptr;
  BallVelocityObserver ballVelocityObserver_;
  Activity activity_;
  HandlerList<host::DrawHandler> drawables_;
  HandlerList<Hook> hooks_;
};

}  // namespace testhost
