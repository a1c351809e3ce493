// What a session writes for a person, a picture, a replay page or plots, and a write that fails.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "testhost/Host.h"
#include "tolvek-sim/commands/CommandError.h"
#include "tolvek-sim/session/FileClashes.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/WorldStepper.h"

namespace tolvek_sim {

/// What a session writes for a person, and what becomes of a write that fails: each output
/// is made from the world as it is now, written whole or not at all, and told in the log;
/// the first that fails for good ends the run, its message kept. No line may write over the
/// run's own files (the script, the plug-in, the trace ...).
class SessionOutputs {
 public:
  /// What a session writes for a person.
  enum class Output {
    Picture,     ///< a frame drawn now, as SVG (picture())
    ReplayPage,  ///< the page that plays the session so far
    Plots,       ///< the plots of the session so far, as SVG
  };

  /// The outputs of the world of `host` and `world`, told in `log`; all must outlive them.
  SessionOutputs(testhost::Host& host, WorldStepper& world, SessionLog& log)
      : host_(host), world_(world), log_(log) {}

  /// The files the run reads and writes itself, which no sim_svg or sim_replay may write.
  void setFileClashes(FileClashes files) { files_ = std::move(files); }
  /// Asked after each line for an output that failed, which ends the run: its message
  /// ("cannot write the trace "t": No space left on device"), or nothing while all is well.
  using Check = std::function<std::optional<std::string>()>;
  void setCheck(Check check) { check_ = std::move(check); }

  /// Draws a frame of the current state, as the world stepper would, and gives its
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
  void check();
  /// Why the run ended early, an output having failed; nothing while all is well.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  /// Writes `output` to `path`, telling the log where it went; the reason when it could not.
  std::optional<std::string> writeFile(Output output, const std::filesystem::path& path);
  /// Ends the run for an output that failed, `message` saying why, unless one has already.
  void fail(const std::string& message);

  testhost::Host& host_;
  WorldStepper& world_;
  SessionLog& log_;
  FileClashes files_;                   ///< the run's own files, which no line may write
  Check check_;                         ///< looks for an output that failed
  std::optional<std::string> failure_;  ///< why the run ended early, if it did
};

}  // namespace tolvek_sim
