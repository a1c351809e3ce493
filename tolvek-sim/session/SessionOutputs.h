// What a session writes for a person, a picture, a replay page or plots, and a write that fails.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "testhost/Host.h"
#include "tolvek-sim/commands/CommandError.h"
#include "tolvek-sim/session/Outputs.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/WorldClock.h"

namespace tolvek_sim {

/// What a session writes for a person, and what becomes of a write that fails: each output
/// is made from the world as it is now, written whole or not at all, and told in the log;
/// the first that fails for good ends the run (Outputs keeps why).
class SessionOutputs {
 public:
  /// What a session writes for a person.
  enum class Output {
    Picture,     ///< a frame drawn now, as SVG (picture())
    ReplayPage,  ///< the page that plays the session so far
    Plots,       ///< the plots of the session so far, as SVG
  };

  /// The outputs of the world of `host` and `clock`, told in `log`; all must outlive them.
  SessionOutputs(testhost::Host& host, WorldClock& clock, SessionLog& log)
      : host_(host), clock_(clock), log_(log) {}

  /// The files the run reads and writes itself, which no sim_svg or sim_replay may write.
  void setFileClashes(FileClashes files) { outputs_.setFileClashes(std::move(files)); }
  /// Asked after each line for an output that failed, which ends the run.
  void setCheck(Outputs::Check check) { outputs_.setCheck(std::move(check)); }

  /// Draws a frame of the current state, as the world's clock would, and gives its
  /// picture as SVG: the box, the car, the ball and its path all seen from the camera now.
  std::string picture();
  /// The replay page of the session so far, as write() writes it.
  std::string replayPageText() const;

  /// Writes `output` to `path`, whole or not at all, and tells the log where it went (a
  /// page by its file:// address). False when it could not be written, which ends the run
  /// (failure()).
  bool write(Output output, const std::filesystem::path& path);
  /// Writes `output` to `path` for line `number` of the lines being run: typed, a failure
  /// is the line's error; in a script it ends the run.
  CommandResult writeForLine(Output output, const std::string& path, bool typed, int number);

  /// Looks for an output that failed since the last look, unless one failed already.
  void check() { outputs_.check(); }
  /// Why the run ended early, an output having failed; nothing while all is well.
  const std::optional<std::string>& failure() const { return outputs_.failure(); }

 private:
  /// Writes `output` to `path`, telling the log where it went; the reason when it could not.
  std::optional<std::string> writeFile(Output output, const std::filesystem::path& path);

  testhost::Host& host_;
  WorldClock& clock_;
  SessionLog& log_;
  Outputs outputs_;  ///< the clash claims, and the failure that ended the run
};

}  // namespace tolvek_sim
