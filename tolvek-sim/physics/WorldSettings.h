// The settings of the simulated world, one row each, from which physics and console lines are made.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

/// The farthest a position may lie from the origin along each axis, and the fastest a
/// velocity may be on each, in units and units/s: far past the arena, and small enough that
/// no tick can make a number of the world infinite.
inline constexpr float kFarthest = 1e6;

/// One setting of the simulated world: the name the user types, the field of the physics it
/// sets, its limits and its default. The physics' own defaults and the setting's line of the
/// simulator (CommandDefinitions.h), with its usage, help and limit checks, are made from
/// these rows.
struct WorldSetting {
  const char* name;  ///< "sim_gravity"
  const char*
      argument;       ///< its argument as the usage names it: "G", or the choices "room|arena|open"
  const char* about;  ///< what it is, for help: "gravity, downwards"
  const char* unit;   ///< "units/s^2"; empty for a number without one
  float min;          ///< the lowest number it takes
  float max;          ///< the highest number it takes
  float defaultValue;         ///< the number a session starts with
  float BallPhysics::*field;  ///< the number it sets; null for the room's shape (sim_world)
};

/// Every setting of the world, in the order help lists them.
std::span<const WorldSetting> worldSettings();
/// The world's setting of that name; null for none.
const WorldSetting* findWorldSetting(std::string_view name);

/// The value `physics` holds for the setting, as a person reads it: "650", "arena".
std::string worldValueText(const BallPhysics& physics, const WorldSetting& setting);
/// The setting's default, as worldValueText gives it.
std::string worldDefaultText(const WorldSetting& setting);
/// Sets the setting's field of `physics` from `text`, a value worldValueText could give. A
/// world chosen for a ball at the old world's radius (worldBallRadius) gives it the new
/// world's too.
void setWorldValue(BallPhysics& physics, const WorldSetting& setting, std::string_view text);

}  // namespace tolvek_sim
