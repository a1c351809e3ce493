// The legend's lines read from the host's settings and the world's, a line each.
#include "tolvek-sim/session/Legend.h"

#include <initializer_list>

#include "support/NumberText.h"
#include "tolvek-sim/events/TickText.h"

namespace tolvek_sim {

std::vector<std::string> legendLines(const testhost::Host& host, const WorldStepper& world) {
  // Looks the setting up at each use, so the legend shows its text as it stands now, unparsed. A
  // setting that is not registered shows as "-", which keeps the line's form.
  const auto value = [&](const std::string& name) {
    const testhost::Setting* setting = host.console().findSetting(name);
    return setting ? setting->value : std::string("-");
  };
  /// "x 3, y 0, z 1 units/tick": the setting of each axis, "tolvek_x_speed" and so on.
  const auto axes = [&](const std::string& after, const char* unit) {
    return "x " + value("tolvek_x_" + after) + ", y " + value("tolvek_y_" + after) + ", z " +
           value("tolvek_z_" + after) + " " + unit;
  };
  // The names must be those registered, odd spellings such as tolvek_bouncyness included: one not
  // found gives "-" and no error. Tick, bounces and physics come from the world itself, not from
  // settings.
  return {
      "tolvek-sim, " + TickText(world.ticks()).str() + ", free play " +
          (host.world().freeplay ? "on" : "off"),
      "box size " + axes("size", "units"),
      "moving " + value("tolvek_moving") + ", speed " + axes("speed", "units/tick") +
          ", distance " + axes("moving_distance", "units"),
      "bounciness " + value("tolvek_bouncyness") + ", bounces " + std::to_string(world.bounces()),
      worldText(world.physics())};
}

std::string worldText(const BallPhysics& physics) {
  using support::floatText;
  // Starting from a std::string makes each + join text; the numbers are formatted by floatText,
  // unlike the settings above, which appear as stored.
  return std::string("world ") + worldShapeName(physics.shape) + ", gravity " +
         floatText(physics.gravity) + " units/s^2, restitution " + floatText(physics.restitution) +
         ", friction " + floatText(physics.friction) + ", drag " + floatText(physics.drag) +
         "/s, max speed " + floatText(physics.maxSpeed) + " units/s, ball radius " +
         floatText(physics.ballRadius) + " units";
}

}  // namespace tolvek_sim
