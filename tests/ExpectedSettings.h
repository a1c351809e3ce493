// The twelve settings the plug-in must register, each as it must register it, in order.
#pragma once

#include <array>
#include <ostream>

namespace tolvek::test {

/// A console setting as the plug-in must register it.
struct ExpectedSetting {
  const char* name;
  // Kept as text, the form a console value has; tolvek_move_center starts out empty.
  const char* defaultValue;
  const char* description;
  bool searchable;
  bool hasMin;
  // A bound counts together with its flag: tolvek_move_center has both flags false and 0 in both
  // bounds.
  float min;
  bool hasMax;
  float max;
  bool save;
  bool handled;  ///< it has a change handler
  // GoogleTest finds this friend through the argument's type, so a failure shows the setting's
  // name instead of raw bytes.
  friend void PrintTo(const ExpectedSetting& s, std::ostream* os) { *os << s.name; }
};

/// The console as the plug-in leaves it after onLoad, in registration order.
inline constexpr std::array<ExpectedSetting, 12> kExpectedSettings{{
    {"tolvek_x_size", "1000", "The size in x dimension", false, true, 10, true, 8000, true, true},
    {"tolvek_y_size", "1000", "The size in y dimension", false, true, 10, true, 8000, true, true},
    {"tolvek_z_size", "1000", "The size in z dimension", false, true, 10, true, 2000, true, true},
    {"tolvek_moving", "0", "Determines if the tolvek moves", true, true, 0, true, 1, true, false},
    {"tolvek_x_speed", "0", "Determines the speed in x dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_y_speed", "0", "Determines the speed in y dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_z_speed", "0", "Determines the speed in z dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_x_moving_distance", "0", "Determines how far the tolvek moves in x dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_y_moving_distance", "0", "Determines how far the tolvek moves in y dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_z_moving_distance", "0", "Determines how far the tolvek moves in z dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_move_center", "", "Usage tolvek_move_center [dimension] [amount]", true, false, 0,
     false, 0, false, true},
    {"tolvek_bouncyness", "1.0",
     "How hard will the ball get pushed back: 1: very hard, 0: not at all", true, true, 0, true, 1,
     true, true},
}};

}  // namespace tolvek::test
