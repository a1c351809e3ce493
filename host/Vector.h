// A point, size or velocity in the game world, in single precision as the game holds it.
#pragma once

/// A point, size or velocity in the game world: world units for positions and sizes, the
/// ball's velocity unit for velocities. Single precision, like the game.
struct Vector {
  float x = 0;  ///< along X
  float y = 0;  ///< along Y
  float z = 0;  ///< along Z, upwards

  friend bool operator==(const Vector&, const Vector&) = default;
};
