// The groups of the simulator's own lines, each in a file of its own, in the order help lists them.
#pragma once

#include "tolvek-sim/commands/SimCommand.h"

namespace tolvek_sim {

class Simulator;

// The groups of the simulator's own lines, each in a file of its own, which the session adds
// to its command table in this order, the order help lists them: each gives what runs the
// lines of its group, whose definitions (CommandDefinitions.h) hold the rest.

/// sim_tick, sim_ball, sim_car, sim_freeplay: time, the ball, the car (WorldCommands.cpp).
void addWorldCommands(Simulator& session);
/// The world's settings, each registered on the console too (WorldSettingLines.cpp).
void addWorldSettings(Simulator& session);
/// sim_fps, sim_canvas, sim_camera, sim_frame: how frames are drawn (ViewCommands.cpp).
void addViewCommands(Simulator& session);
/// sim_svg, sim_replay, source: the commands that take a file (FileCommands.cpp).
void addFileCommands(Simulator& session);
/// sim_print, sim_echo, help, sim_help, exit, quit: the session itself (SessionCommands.cpp).
void addSessionCommands(Simulator& session);

}  // namespace tolvek_sim
