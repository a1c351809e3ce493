// The share of its velocity the game's ball keeps each tick against the air.
#pragma once

namespace tolvek_sim {

/// (1 - drag)^(1/120): what a ball that loses the share `drag` of its velocity a second
/// keeps of it each of the second's 120 ticks. The game's drag, 0.03, gives the literal
/// 0.99974621; any other share is worked out by Newton's method in double precision, in a
/// fixed order of operations, so that it too is the same everywhere. A drag of 1 or more
/// (all of it lost within the second) keeps nothing; one below 0 gains speed.
float keptEachTick(float drag);

}  // namespace tolvek_sim
