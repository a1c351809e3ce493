// The world's settings: each row of the table (WorldSettings.h) is a setting of the console,
// which the live page shows as it shows the plug-in's and which sets its field of the
// physics whenever it changes, and a line of the simulator, whose usage checks its value.
#include <string>
#include <utility>

#include "host/CVarWrapper.h"
#include "support/NumberText.h"
#include "tolvek-sim/physics/WorldSettings.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

namespace {

/// Alone, prints the value; with one, which its line's argument has checked against the row's
/// limits, sets it on the console, whose handler sets the field.
CommandResult runWorldLine(Simulator& session, const WorldSetting& row, const Arguments& args) {
  if (args.empty()) {
    session.say() << row.name << ' ' << worldValueText(session.stepper().physics(), row) << '\n';
    return {};
  }
  const std::string value =
      row.field ? support::floatText(static_cast<float>(args.number(0))) : args[0];
  session.host().console().set(row.name, value);
  return {};
}

/// The row as a setting of the console: not saved, since a settings file is one the game's
/// console reads, and the game has no such setting.
testhost::Setting consoleSetting(Simulator& session, const WorldSetting& row) {
  testhost::Setting setting;
  setting.name = row.name;
  setting.value = setting.defaultValue = worldDefaultText(row);
  setting.description = row.about;
  setting.hasMin = setting.hasMax = row.field != nullptr;
  setting.min = row.min;
  setting.max = row.max;
  // A file's or a page's value is held to the same words as the line's.
  setting.choices = session.choicesOf(row.name);
  setting.handlers.emplace_back([&session, &row](const std::string&, CVarWrapper) {
    testhost::Console& console = session.host().console();
    BallPhysics& physics = session.stepper().physics();
    setWorldValue(physics, row, console.findSetting(row.name)->value);
    // A world may bring its own ball's radius, which the console's setting then shows.
    const std::string radius = support::floatText(physics.ballRadius);
    if (!row.field && console.findSetting("sim_ball_radius")->value != radius) {
      console.set("sim_ball_radius", radius);
    }
  });
  return setting;
}

}  // namespace

void addWorldSettings(Simulator& session) {
  for (const WorldSetting& row : worldSettings()) {
    session.addCommand(row.name, [&session, &row](const Arguments& args) {
      return runWorldLine(session, row, args);
    });
    session.host().console().addHostSetting(consoleSetting(session, row));
  }
}

}  // namespace tolvek_sim
