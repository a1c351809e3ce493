// The built-in demo's session of the simulator, ready to tick for a benchmark, its log discarded.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "testhost/Trace.h"
#include "tolvek-sim/session/Simulator.h"

namespace bench {

/// Discards what is written to it: the simulator's log, when only its speed matters.
class NullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

/// The built-in demo's session of the simulator, ready to tick: the plug-in loaded and every
/// line of the demo run but its ticks and its sim_print. Its log is discarded; when traced, the
/// trace goes to /dev/null through a file stream, as `tolvek-sim --trace /dev/null` writes it.
class DemoSession {
 public:
  /// Throws std::runtime_error when the plug-in cannot be loaded.
  explicit DemoSession(bool traced);
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  /// Runs a console line after the demo's.
  void runLine(std::string_view line);
  /// Runs `count` ticks through the simulator's own loop.
  void tick(std::int64_t count) { simulator_.runTicks(count); }

  tolvek_sim::Simulator& simulator() { return simulator_; }

 private:
  NullBuffer discard_;
  std::ostream log_{&discard_};
  std::ofstream traceFile_;
  std::optional<testhost::Trace> trace_;  ///< outlives the simulator, which traces its unload
  tolvek_sim::Simulator simulator_{log_};
  int lineNumber_ = 0;  ///< of the last line run
};

}  // namespace bench
