// The plug-in's handle to the running local game, its car and its balls.
#pragma once

#include "host/ArrayWrapper.h"
#include "host/BallWrapper.h"
#include "host/CarWrapper.h"
#include "host/Game.h"

/// A handle to the running local game; a null one when none runs, whose car is null and
/// whose ball list is empty.
class ServerWrapper {
 public:
  /// Made by the host, or by GameWrapper from an id the host returned.
  ServerWrapper(host::Game& game, host::ObjectId id) : game_(&game), id_(id) {}

  CarWrapper GetGameCar() const { return {*game_, game_->GetGameCar(id_)}; }
  ArrayWrapper<BallWrapper> GetGameBalls() const { return {*game_, game_->GetGameBalls(id_)}; }

 private:
  host::Game* game_;
  host::ObjectId id_;
};
