#pragma once

#include <string>

#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// The plot's colours, for its own legend and the replay page's.
inline constexpr const char* kHeightColor = "#f0a63a";
inline constexpr const char* kSpeedColor = "#7bd88f";
inline constexpr const char* kOffsetColors[3] = {"#ff6b6b", "#7bd88f", "#5aa9ff"};
inline constexpr const char* kBoxBounceColor = "#ff5d5d";
inline constexpr const char* kSurfaceBounceColor = "#4dd0c8";

/// The session's plots over time as SVG, one panel above the other: the ball's height, its
/// speed, the box's offset from the car on each axis (its centre on X and Y, its bottom on
/// Z), and the bounces off the box and off the room's surfaces. Each panel is a group of
/// class "plot" whose data-left and data-right attributes give the x of its first and
/// last tick, data-first and data-last those ticks. With `document` set it is a file of
/// its own, else an element to put in a page.
std::string plotsSvg(const Recording& recording, bool document);

}  // namespace tolvek_sim
