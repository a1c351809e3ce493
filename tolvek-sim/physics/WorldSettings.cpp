// The table of the world's six settings, each with its limits and its default.
#include "tolvek-sim/physics/WorldSettings.h"

#include <array>

#include "support/NumberText.h"
#include "tolvek-sim/physics/ArenaShape.h"

namespace tolvek_sim {

namespace {

constexpr std::array<WorldSetting, 7> kWorldSettings{{
    {"sim_world", "room|arena|open",
     "the world: the old square room, the game's arena, or its floor alone", "", 0, 0, 0, nullptr},
    {"sim_gravity", "G", "gravity, downwards", "units/s^2", -1e5, 1e5, 650, &BallPhysics::gravity},
    {"sim_restitution", "E", "the share of speed kept off a surface", "", 0, 1, 0.6f,
     &BallPhysics::restitution},
    {"sim_friction", "F", "the grip between ball and surfaces (none in the room)", "", 0, 1,
     BallPhysics::kGameFriction, &BallPhysics::friction},
    // Beyond one tick's worth of drag a second the velocity would turn round.
    {"sim_drag", "D", "the share of velocity lost a second", "", 0, BallPhysics::kTicksPerSecond,
     0.03f, &BallPhysics::drag},
    {"sim_max_speed", "S", "the ball's greatest speed", "units/s", 0, kFarthest, 6000,
     &BallPhysics::maxSpeed},
    // The ceilings stand 2044 and more above the floor: a ball of at most 1000 fits.
    {"sim_ball_radius", "R", "the ball's radius (sim_world sets its world's)", "units", 0, 1000,
     arena::kBallRadius, &BallPhysics::ballRadius},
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
    const WorldShape before = physics.shape;
    physics.shape = text == "room"   ? WorldShape::Room
                    : text == "open" ? WorldShape::Open
                                     : WorldShape::Arena;
    // A ball left at its world's radius takes the new world's; one set otherwise stays.
    if (physics.ballRadius == worldBallRadius(before)) {
      physics.ballRadius = worldBallRadius(physics.shape);
    }
  } else {
    physics.*setting.field = support::toFloat(support::leadingNumber(text));
  }
}

}  // namespace tolvek_sim
