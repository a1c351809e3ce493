// A fuzz input as a console script that is safe to run: no files written, ticks within a budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek::fuzz {

/// The bytes of an input that run as a script; the rest is cut off.
inline constexpr std::size_t kScriptBytes = 4096;
/// The ticks one input may run. Every example script fits, and a script of kScriptBytes
/// that places a box on every line, for as many drawables, then ticks takes about 3 s under
/// the sanitizers; a single "sim_tick 999999999" would take hours.
inline constexpr std::int64_t kTickBudget = 1000;

/// A console script that is safe to run for a fuzz input.
struct BoundedScript {
  std::string text;               ///< the script, line for line the input's
  std::int64_t ticks = 0;         ///< the ticks that its sim_tick lines run in all
  std::vector<int> pictureLines;  ///< the numbers of its sim_svg lines, in order
};

/// The first kScriptBytes of `input` as a script, up to a line that ends the session (exit,
/// quit), with each sim_svg and sim_replay line blanked, since an input never writes files
/// (the harness draws the picture of a sim_svg instead), each source line blanked, since the
/// file's lines would escape these bounds, and the counts of its sim_tick
/// lines cut so that all of them run at most kTickBudget ticks. Lines are split and read as
/// the simulator splits and reads them, and keep their numbers.
BoundedScript boundedScript(std::string_view input);

}  // namespace tolvek::fuzz
