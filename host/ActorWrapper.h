// The plug-in's handle to one of the game's actors, a car or a ball: where it is and how it moves.
#pragma once

#include "host/Game.h"
#include "host/Vector.h"

/// A handle to one actor of the game, a car or a ball (see host::Game for the contract).
/// Copies refer to the same actor; the handle is valid within the call that obtained it.
class ActorWrapper {
 public:
  /// Made by the host, or by another wrapper from an id the host returned.
  ActorWrapper(host::Game& game, host::ObjectId id) : game_(&game), id_(id) {}

  bool IsNull() const { return game_->IsNull(id_); }
  Vector GetLocation() const { return game_->GetLocation(id_); }
  Vector GetVelocity() const { return game_->GetVelocity(id_); }
  void SetVelocity(Vector velocity) const { game_->SetVelocity(id_, velocity); }

 private:
  host::Game* game_;
  host::ObjectId id_;
};
