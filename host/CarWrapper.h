// The plug-in's handle to the player's car, an actor like any other.
#pragma once

#include "host/ActorWrapper.h"

/// A handle to the player's car.
class CarWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
};
