// The built-in demo's script, and the files it writes unless told otherwise.
#pragma once

namespace tolvek_sim {

/// The console lines of the built-in demo, a moving box placed at the car and a ball
/// launched into it: the text of examples/demo.txt, which the build puts in.
extern const char* const kDemoScript;

/// What errors call the built-in demo.
inline constexpr const char* kDemoName = "demo.txt";

/// Where the demo writes its picture unless told otherwise.
inline constexpr const char* kDemoPicture = "tolvek-sim.svg";
/// Where the demo writes its replay page unless told otherwise.
inline constexpr const char* kDemoReplay = "tolvek-sim.html";

}  // namespace tolvek_sim
