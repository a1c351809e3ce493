// The built-in demo's session of the simulator, ready to tick for a benchmark, its log discarded.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "testhost/Trace.h"
#include "tolvek-sim/session/SessionParts.h"

namespace tolvek_sim {
class Simulator;
}  // namespace tolvek_sim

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
  ~DemoSession();
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  /// Runs a console line after the demo's.
  void runLine(std::string_view line);
  /// Runs `count` ticks through the simulator's own loop.
  void tick(std::int64_t count);

  /// The session's parts: its counts, its world.
  const tolvek_sim::SessionParts& parts() const;

 private:
  NullBuffer discard_;
  std::ostream log_{&discard_};
  std::ofstream traceFile_;
  std::optional<testhost::Trace> trace_;  ///< outlives the simulator, which traces its unload
  std::unique_ptr<tolvek_sim::Simulator> simulator_;
  int lineNumber_ = 0;  ///< of the last line run
};

}  // namespace bench
