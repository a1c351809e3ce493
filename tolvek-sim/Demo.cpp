/*
 * Holds the demo's console lines as one raw string: the box is set up and placed before the ball
 * is launched, and 1800 ticks cover 15 simulated seconds.
 */
#include "tolvek-sim/Demo.h"

namespace tolvek_sim {

const char* const kDemoScript = R"(# The built-in demo of tolvek-sim.
# A 1000-unit box at the car swings along X and bobs along Z...
tolvek_moving 1
tolvek_x_speed 3
tolvek_x_moving_distance 300
tolvek_z_speed 1
tolvek_z_moving_distance 100
tolvek_bouncyness 0.85
tolvek_place
# ...and a ball lobbed onto it bounces off its moving top, gaining what the box gives it,
# until it falls to the floor of the arena.
sim_ball -1000 250 1500 150 0 600
sim_tick 1800
sim_print
)";

}  // namespace tolvek_sim
