// The table of the world's six settings, each with its limits and its default.
#include "tolvek-sim/physics/WorldSettings.h"

#include <array>

#include "support/NumberText.h"

namespace tolvek_sim {

namespace {

constexpr std::array<WorldSetting, 6> kWorldSettings{{
    {"sim_world", "arena|open", "the room: the arena, or a floor alone", "", 0, 0, 0, nullptr},
    {"sim_gravity", "G", "gravity, downwards", "units/s^2", -1e5, 1e5, 650, &BallPhysics::gravity},
    {"sim_restitution", "E", "the share of speed kept off a surface", "", 0, 1, 0.6f,
     &BallPhysics::restitution},
    // Beyond one tick's worth of drag a second the velocity would turn round.
    {"sim_drag", "D", "the share of velocity lost a second", "", 0, BallPhysics::kTicksPerSecond,
     0.03f, &BallPhysics::drag},
    {"sim_max_speed", "S", "the ball's greatest speed", "units/s", 0, kFarthest, 6000,
     &BallPhysics::maxSpeed},
    // The arena's ceiling stands 2044 above its floor: a ball of at most 1000 fits.
    {"sim_ball_radius", "R", "the ball's radius", "units", 0, 1000, 92.75f,
     &BallPhysics::ballRadius},
}};

}  // namespace

std::span<const WorldSetting> worldSettings() { return kWorldSettings; }

const WorldSetting* findWorldSetting(std::string_view name) {
  for (const WorldSetting& setting : kWorldSettings) {
    if (name == setting.name) return &setting;
  }
  return nullptr;
}

std::string worldValueText(const BallPhysics& physics, const WorldSetting& setting) {
  if (!setting.field) return worldShapeName(physics.shape);
  return support::floatText(physics.*setting.field);
}

std::string worldDefaultText(const WorldSetting& setting) {
  return worldValueText(BallPhysics{}, setting);
}

void setWorldValue(BallPhysics& physics, const WorldSetting& setting, std::string_view text) {
  if (!setting.field) {
    physics.shape = text == "open" ? WorldShape::Open : WorldShape::Arena;
  } else {
    physics.*setting.field = support::toFloat(support::leadingNumber(text));
  }
}

}  // namespace tolvek_sim
