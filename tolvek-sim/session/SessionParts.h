// The parts of a session every line reaches: the host with the plug-in, the log, the world
// stepper and the outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/SessionOutputs.h"
#include "tolvek-sim/session/WorldStepper.h"

namespace tolvek_sim {

/// The parts of a headless session, each owning one thing: the replacement host with the
/// plug-in loaded, the log (SessionLog), the world with the box's news (WorldStepper) and
/// the outputs with their clash claims (SessionOutputs). The commands and those that show the
/// session as it runs reach them here, on the session's thread. The session (Simulator) is
/// made of them.
class SessionParts {
 public:
  SessionParts(const SessionParts&) = delete;
  SessionParts& operator=(const SessionParts&) = delete;

  /// Records every host call and event to `trace` from now on; null records nothing.
  void setTrace(testhost::Trace* trace);
  /// The trace being recorded; null when none is.
  testhost::Trace* trace() const { return trace_; }
  /// Keeps only the errors in the log from now on.
  void setQuiet(bool quiet) { log_.setQuiet(quiet); }
  /// Writes the table of the world, a row each tick, to `csv` from now on; null writes none.
  void setCsv(WorldCsv* csv) { stepper_.setCsv(csv); }

  /// Loads the plug-in library. False when it could not be loaded: the error is logged, or
  /// sent to `early` when that is not null.
  bool load(const std::filesystem::path& library, std::ostream* early = nullptr);

  /// Where the log's other lines go: nowhere when quiet.
  std::ostream& say() { return log_.say(); }
  /// Logs `text` as one line, whatever it holds (a page's line, a file's name).
  void sayLine(std::string_view text) { log_.line(text); }
  /// The log, for those that show it elsewhere too (its listener) and echo lines into it.
  SessionLog& log() { return log_; }

  /// What the session writes for a person, and the failure that ended the run, if one did.
  SessionOutputs& outputs() { return outputs_; }
  const SessionOutputs& outputs() const { return outputs_; }

  testhost::Host& host() { return host_; }
  const testhost::Host& host() const { return host_; }
  /// The world stepper, for the commands and for those that show the session as it runs.
  WorldStepper& stepper() { return stepper_; }
  const WorldStepper& stepper() const { return stepper_; }
  std::int64_t ticks() const { return stepper_.ticks(); }
  std::int64_t frames() const { return stepper_.frames(); }
  std::int64_t bounces() const { return stepper_.bounces(); }
  /// The goals the ball scored.
  std::int64_t goals() const { return stepper_.goals(); }
  std::int64_t errors() const { return log_.errors(); }

 protected:
  /// Parts logging to `log`; load() brings the plug-in in.
  explicit SessionParts(std::ostream& log);
  /// Unloads the plug-in, while the parts it may still call are there.
  ~SessionParts();

 private:
  testhost::Host host_;
  SessionLog log_;
  WorldStepper stepper_;
  SessionOutputs outputs_;
  testhost::Trace* trace_ = nullptr;
};

}  // namespace tolvek_sim
