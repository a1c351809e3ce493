// The session's plots of the ball's height and speed and of the box's offset, and the values read.
#pragma once

#include <array>
#include <optional>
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

/// The ball's height above the floor, in units, when there is a ball.
std::optional<double> ballHeight(const TickState& state);
/// The ball's speed, in units per second, when there is a ball.
std::optional<double> ballSpeed(const TickState& state);
/// The box's offset from the car on each axis, in units (its centre on X and Y, its bottom
/// on Z), when the box was drawn and there is a car.
std::optional<std::array<double, 3>> boxOffset(const TickState& state);

/// Where the plots go: a picture of their own (an SVG file), or the replay page, which
/// sizes each panel to the room it has.
enum class PlotsFor { Picture, Page };

/// The session's plots over time, one panel each: the ball's height from the floor and its
/// speed, the box's offset from the car (boxOffset), and the bounces off the box and off
/// the room. Each panel is an element <svg class="plot" id="plot-NAME"> whose viewport is
/// the plotting area (a page puts it in a <div class="panel"> that leaves room for its
/// labels) with data-first and data-last, the ticks at its left and right edges: a value
/// axis of rounded values whose title names the unit, a time axis in seconds, and the
/// values drawn in an inner <svg> stretched to the area. On a page the time axis is an empty
/// <g class="time-axis">, which the page's script marks as wide as the panel is shown, and
/// the labels' offsets are in its type's size, which the page's style sheet gives. A series
/// with no value in any tick shows a sentence instead; a session with no ticks is a
/// sentence alone.
std::string plotsSvg(const Recording& recording, PlotsFor where);

}  // namespace tolvek_sim
