#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

/// One setting of the simulated world: the name the user types, the field of the physics it
/// sets, its limits and its default. Usage, help, the limit checks and the physics' own
/// defaults are all made from these rows.
struct WorldSetting {
  const char* name;      ///< "sim_gravity"
  const char* argument;  ///< its argument as the usage names it: "G", or the choices "arena|open"
  const char* about;     ///< what it is, for help: "gravity, downwards"
  const char* unit;      ///< "units/s^2"; empty for a number without one
  float min;             ///< the lowest number it takes
  float max;             ///< the highest number it takes
  float defaultValue;    ///< the number a session starts with
  float BallPhysics::*field;  ///< the number it sets; null for the room's shape (sim_world)
};

/// Every setting of the world, in the order help lists them.
std::span<const WorldSetting> worldSettings();
/// The world's setting of that name; null for none.
const WorldSetting* findWorldSetting(std::string_view name);

/// "[G]": the usage of the setting's line, which alone prints the value.
std::string worldUsage(const WorldSetting& setting);
/// The value `physics` holds for the setting, as a person reads it: "650", "arena".
std::string worldValueText(const BallPhysics& physics, const WorldSetting& setting);
/// The setting's default, as worldValueText gives it.
std::string worldDefaultText(const WorldSetting& setting);
/// Sets the setting's field of `physics` from `text`, a value worldValueText could give.
void setWorldValue(BallPhysics& physics, const WorldSetting& setting, std::string_view text);

}  // namespace tolvek_sim
