#pragma once

#include <string>

#include "tolvek-sim/output/Scene.h"
#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// The plot's colours: the ball's height in the ball's colour, the bounces in their rings'
/// (Scene.h).
inline constexpr const char* kHeightColor = scene::kBallColor;
inline constexpr const char* kSpeedColor = "#7bd88f";
inline constexpr const char* kOffsetColors[3] = {scene::kAxisColors[0], scene::kAxisColors[1],
                                                 scene::kAxisColors[2]};

/// The session's plots over time as SVG, one panel above the other: the ball's height, its
/// speed, the box's offset from the car on each axis (its centre on X and Y, its bottom on
/// Z), and the bounces off the box and off the room's surfaces. Each panel is a group of
/// class "plot" whose data-left and data-right attributes give the x of its first and
/// last tick, data-first and data-last those ticks. With `document` set it is a file of
/// its own, else an element to put in a page.
std::string plotsSvg(const Recording& recording, bool document);

}  // namespace tolvek_sim
