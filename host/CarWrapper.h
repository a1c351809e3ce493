#pragma once

#include "host/ActorWrapper.h"

/// A handle to the player's car.
class CarWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
};
