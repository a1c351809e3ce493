#pragma once

namespace tolvek_sim {

/// The console lines of the built-in demo: a moving box placed at the car and a ball
/// launched into it.
extern const char* const kDemoScript;

/// Where the demo writes its picture unless told otherwise.
inline constexpr const char* kDemoPicture = "tolvek-sim.svg";
/// Where the demo writes its replay page unless told otherwise.
inline constexpr const char* kDemoReplay = "tolvek-sim.html";

}  // namespace tolvek_sim
