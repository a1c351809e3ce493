#pragma once

#include "host/ActorWrapper.h"

/// A handle to one ball.
class BallWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
};
