// The plug-in's handle to the game: free play, the local game, drawables and event hooks.
#pragma once

#include <string>
#include <utility>

#include "host/CanvasWrapper.h"
#include "host/Game.h"
#include "host/ServerWrapper.h"

/// The plug-in's handle to the game (see host::Game for the contract).
class GameWrapper {
 public:
  /// Made by the host, for its own game.
  explicit GameWrapper(host::Game& game) : game_(&game) {}

  bool IsInFreeplay() const { return game_->IsInFreeplay(); }
  ServerWrapper GetGameEventAsServer() const { return {*game_, game_->GetGameEventAsServer()}; }
  void RegisterDrawable(host::DrawHandler handler) const {
    game_->RegisterDrawable(std::move(handler));
  }
  void UnregisterDrawables() const { game_->UnregisterDrawables(); }
  void HookEvent(const std::string& eventName, host::EventHandler handler) const {
    game_->HookEvent(eventName, std::move(handler));
  }
  void UnhookEvent(const std::string& eventName) const { game_->UnhookEvent(eventName); }

 private:
  host::Game* game_;
};
