// The practice box's plug-in object: its settings, commands, tick and frame, and all its state.
#pragma once

#include <string>
#include <vector>

#include "box/BoxShape.h"
#include "host/BakkesModPlugin.h"
#include "host/CVarWrapper.h"
#include "host/CanvasWrapper.h"

/// The practice box: the library's single plug-in object. It holds all state as plain
/// members; everything it does happens inside handlers that the host calls one at a time.
/// Every handler it gives the host holds a plain pointer to it.
class tolvekPlugin final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  tolvekPlugin();

  /// Registers the twelve settings, then the three commands.
  void onLoad() override;

 private:
  // Settings and their change handlers. Each handler reads the new value from the setting
  // it is given.
  void registerSettings();
  void onXSizeChanged(const std::string& oldValue, CVarWrapper cvar);
  void onYSizeChanged(const std::string& oldValue, CVarWrapper cvar);
  void onZSizeChanged(const std::string& oldValue, CVarWrapper cvar);
  void onXSpeedChanged(const std::string& oldValue, CVarWrapper cvar);
  void onYSpeedChanged(const std::string& oldValue, CVarWrapper cvar);
  void onZSpeedChanged(const std::string& oldValue, CVarWrapper cvar);
  void onXDistanceChanged(const std::string& oldValue, CVarWrapper cvar);
  void onYDistanceChanged(const std::string& oldValue, CVarWrapper cvar);
  void onZDistanceChanged(const std::string& oldValue, CVarWrapper cvar);
  void onBouncinessChanged(const std::string& oldValue, CVarWrapper cvar);
  /// Parses "AXIS AMOUNT" (the letter in either case, a whole amount) and shifts the box's
  /// centre; throws std::out_of_range or std::invalid_argument, saying what is wrong, on a
  /// value it cannot read, with the box untouched.
  void onMoveCenterChanged(const std::string& oldValue, CVarWrapper cvar);

  // Placement and activation.
  void registerCommands();
  /// Puts the box at the car; false, with nothing changed, when there is no car.
  bool placeAtCar();
  /// Switches the box on: it is drawn every frame and ticks with the game.
  void activate();
  /// Switches the box off and takes the drawable and the tick out of the host.
  void deactivate();
  void placeCommand();
  void activateCommand();
  void deactivateCommand();

  /// One tick of the box: motion, then the bounce of a ball found inside.
  void onVehicleInput(const std::string& eventName);

  /// Draws the box's twelve edges as white lines.
  void render(CanvasWrapper canvas);

  /// The axis's speed and distance.
  float& speedOn(Axis axis);
  float distanceOn(Axis axis) const;

  BoxShape box;             ///< the box; its derived points are always current
  bool active = false;      ///< true while the box is drawn and simulated
  bool placedOnce = false;  ///< true from the first successful placement on
  float speedX = 0;         ///< box speed along X, world units per tick; the sign is the direction
  float speedY = 0;         ///< box speed along Y
  float speedZ = 0;         ///< box speed along Z
  float distanceX = 0;      ///< how far the box travels from its centre along X before it turns
  float distanceY = 0;      ///< the same along Y
  float distanceZ = 0;      ///< the same along Z
  float bounciness = 1.0f;  ///< share of the ball's speed relative to the wall that a bounce keeps
};
