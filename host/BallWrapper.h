// The plug-in's handle to one ball, an actor like any other.
#pragma once

#include "host/ActorWrapper.h"

/// A handle to one ball.
class BallWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
};
