// The plug-in's twelve settings registered from one table, and the handler of each one's changes.
#include <array>

#include "tolvekPlugin/tolvekPlugin.h"

// placeAtCar looks up the three size settings by the names given here, so a row renamed here must
// be renamed there too.
void tolvekPlugin::registerSettings() {
  /// One console setting as the plug-in registers it, with the handler of its changes (none
  /// for a setting read by name where it is needed).
  struct Row {
    // Rows fill these fields by position, so moving or inserting a field means changing every row
    // to match.
    const char* name;
    const char* defaultValue;
    const char* description;
    bool searchable;
    // A row without a limit still gives a number for it, as tolvek_move_center does with 0,
    // because the later fields follow by position.
    bool hasMin;
    float min;
    bool hasMax;
    float max;
    bool save;
    void (tolvekPlugin::*handler)(const std::string&, CVarWrapper);
  };
  // Every size is at least 10: a box of no size or a negative one would hold nothing.
  static const std::array<Row, 12> kSettings{{
      {"tolvek_x_size", "1000", "The size in x dimension", false, true, 10, true, 8000, true,
       &tolvekPlugin::onXSizeChanged},
      {"tolvek_y_size", "1000", "The size in y dimension", false, true, 10, true, 8000, true,
       &tolvekPlugin::onYSizeChanged},
      {"tolvek_z_size", "1000", "The size in z dimension", false, true, 10, true, 2000, true,
       &tolvekPlugin::onZSizeChanged},
      {"tolvek_moving", "0", "Determines if the tolvek moves", true, true, 0, true, 1, true,
       nullptr},
      {"tolvek_x_speed", "0", "Determines the speed in x dimension", true, true, 0, true, 10, true,
       &tolvekPlugin::onXSpeedChanged},
      {"tolvek_y_speed", "0", "Determines the speed in y dimension", true, true, 0, true, 10, true,
       &tolvekPlugin::onYSpeedChanged},
      {"tolvek_z_speed", "0", "Determines the speed in z dimension", true, true, 0, true, 10, true,
       &tolvekPlugin::onZSpeedChanged},
      {"tolvek_x_moving_distance", "0", "Determines how far the tolvek moves in x dimension", true,
       true, 0, true, 1000, true, &tolvekPlugin::onXDistanceChanged},
      {"tolvek_y_moving_distance", "0", "Determines how far the tolvek moves in y dimension", true,
       true, 0, true, 1000, true, &tolvekPlugin::onYDistanceChanged},
      {"tolvek_z_moving_distance", "0", "Determines how far the tolvek moves in z dimension", true,
       true, 0, true, 1000, true, &tolvekPlugin::onZDistanceChanged},
      {"tolvek_move_center", "", "Usage tolvek_move_center [dimension] [amount]", true, false, 0,
       false, 0, false, &tolvekPlugin::onMoveCenterChanged},
      {"tolvek_bouncyness", "1.0",
       "How hard will the ball get pushed back: 1: very hard, 0: not at all", true, true, 0, true,
       1, true, &tolvekPlugin::onBouncinessChanged},
  }};

  for (const Row& r : kSettings) {
    CVarWrapper cvar = cvars->registerCvar(r.name, r.defaultValue, r.description, r.searchable,
                                           r.hasMin, r.min, r.hasMax, r.max, r.save);
    if (r.handler == nullptr) continue;
    // The member pointer is copied into the lambda, which outlasts the loop's `r`; `this` is held
    // as a bare pointer, so the object must live as long as the host can call it.
    cvar.addOnValueChanged(
        [this, handler = r.handler](const std::string& oldValue, CVarWrapper changed) {
          (this->*handler)(oldValue, changed);
        });
  }
}

// Sizes, speeds and distances are whole numbers, whatever text the setting holds.
void tolvekPlugin::onXSizeChanged(const std::string&, CVarWrapper cvar) {
  // The derived points follow from the size, so recompute comes after the assignment. The first
  // placement builds a fresh box from the settings and replaces what is stored here.
  box.sizeX = cvar.getIntValue();
  box.recompute();
}
void tolvekPlugin::onYSizeChanged(const std::string&, CVarWrapper cvar) {
  box.sizeY = cvar.getIntValue();
  box.recompute();
}
void tolvekPlugin::onZSizeChanged(const std::string&, CVarWrapper cvar) {
  // The centre stays where it was: placed at size 1000 it lies 500 above the car, and a change to
  // 400 leaves it at 500, not 200.
  box.sizeZ = cvar.getIntValue();
  box.recompute();
}
void tolvekPlugin::onXSpeedChanged(const std::string&, CVarWrapper cvar) {
  // The sign is the direction, so a value from the registered range 0 to 10 also drops a negative
  // one: -3 changed to 5 gives +5.
  speedX = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onYSpeedChanged(const std::string&, CVarWrapper cvar) {
  speedY = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onZSpeedChanged(const std::string&, CVarWrapper cvar) {
  speedZ = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onXDistanceChanged(const std::string&, CVarWrapper cvar) {
  // Speeds and distances are members outside `box`, so its derived points need no recompute here.
  distanceX = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onYDistanceChanged(const std::string&, CVarWrapper cvar) {
  distanceY = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onZDistanceChanged(const std::string&, CVarWrapper cvar) {
  distanceZ = static_cast<float>(cvar.getIntValue());
}
void tolvekPlugin::onBouncinessChanged(const std::string&, CVarWrapper cvar) {
  // Read as a float, unlike the settings above: as a whole number, 0.5 would lose its fraction.
  bounciness = cvar.getFloatValue();
}
