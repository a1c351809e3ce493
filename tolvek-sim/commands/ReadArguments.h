#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tolvek-sim/commands/SimCommand.h"

namespace tolvek_sim {

/// The farthest a position may lie from the origin along each axis, and the fastest a
/// velocity may be on each, in units and units/s: far past the arena, and small enough that
/// no tick can make a number of the world infinite.
inline constexpr double kFarthest = 1e6;

/// A limit as a person reads it: a whole number in full, 1000000 rather than 1e+06.
std::string limitText(double limit);

/// Reads `number` as a number from `low` to `high`, in `unit` when that is not empty: the
/// number in argument `position` (from 1), named `name` in the usage, which was typed as
/// `typed` (with its unit after it); the error naming what was typed and the range when it
/// is none.
CommandResult readNumber(std::string_view number, const std::string& typed, std::size_t position,
                         const char* name, double low, double high, std::string_view unit,
                         float& out);
/// Reads argument `position` (from 1) of `args`, named `name` in the usage, as a number
/// from `low` to `high`.
CommandResult readNumber(const Arguments& args, std::size_t position, const char* name, double low,
                         double high, float& out);
/// Reads the first `count` arguments as positions or velocities, named `names`.
CommandResult readNumbers(const Arguments& args, const char* const* names, std::size_t count,
                          float* out);
/// Reads argument `position` as a whole number from `low` to `high`.
CommandResult readWholeNumber(const Arguments& args, std::size_t position, const char* name,
                              std::int64_t low, std::int64_t high, std::int64_t& out);

}  // namespace tolvek_sim
