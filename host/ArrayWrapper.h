// The plug-in's handle to a list of the game's actors, read one element at a time.
#pragma once

#include <cstdint>

#include "host/Game.h"

/// A handle to a list of the game's actors, of which the plug-in reads single elements.
/// Element handles stay valid after the list's handle is gone.
template <typename Element>
class ArrayWrapper {
 public:
  /// Made by the host, or by another wrapper from an id the host returned.
  ArrayWrapper(host::Game& game, host::ObjectId id) : game_(&game), id_(id) {}

  /// Element `index`; a null element when the list has none there.
  Element Get(std::int32_t index) const { return {*game_, game_->Get(id_, index)}; }

 private:
  host::Game* game_;
  host::ObjectId id_;
};
