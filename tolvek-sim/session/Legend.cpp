#include "tolvek-sim/session/Legend.h"

#include <initializer_list>

#include "testhost/NumberText.h"

namespace tolvek_sim {

std::vector<std::string> legendLines(const testhost::Host& host, const WorldClock& clock) {
  std::vector<std::string> lines{"tolvek-sim, tick " + std::to_string(clock.ticks()) +
                                 ", free play " + (host.world().freeplay ? "on" : "off")};
  const auto values = [&](std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) {
      const testhost::Setting* setting = host.console().findSetting(name);
      if (!text.empty()) text += ' ';
      text += setting ? setting->value : "-";
    }
    return text;
  };
  lines.push_back("size " + values({"tolvek_x_size", "tolvek_y_size", "tolvek_z_size"}));
  lines.push_back(
      "moving " + values({"tolvek_moving"}) + ", speed " +
      values({"tolvek_x_speed", "tolvek_y_speed", "tolvek_z_speed"}) + ", distance " +
      values({"tolvek_x_moving_distance", "tolvek_y_moving_distance", "tolvek_z_moving_distance"}));
  lines.push_back("bounciness " + values({"tolvek_bouncyness"}) + ", bounces " +
                  std::to_string(clock.bounces()));
  lines.push_back(worldText(clock.physics()));
  return lines;
}

std::string worldText(const BallPhysics& physics) {
  using testhost::floatText;
  return std::string("world ") + worldShapeName(physics.shape) + ", gravity " +
         floatText(physics.gravity) + ", restitution " + floatText(physics.restitution) +
         ", drag " + floatText(physics.drag) + ", max speed " + floatText(physics.maxSpeed) +
         ", ball radius " + floatText(physics.ballRadius);
}

}  // namespace tolvek_sim
