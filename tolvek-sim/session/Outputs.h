// The files a session writes and those it must not write over, and the first output that failed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tolvek-sim/session/FileClashes.h"

namespace tolvek_sim {

/// The files a session writes and the files it must not write over: the run's own (the
/// script, the plug-in, the trace ...). The first output that fails for good ends the run;
/// its message is kept.
class Outputs {
 public:
  /// The files the run reads and writes itself, which no line may write.
  void setFileClashes(FileClashes files) { files_ = std::move(files); }

  /// Asked after each line for an output that failed, which ends the run: its message
  /// ("cannot write the trace "t": No space left on device"), or nothing while all is well.
  using Check = std::function<std::optional<std::string>()>;
  void setCheck(Check check) { check_ = std::move(check); }

  /// Takes `path` as the output `role` of a line ("the picture of line 3"); the reason when
  /// it is one of the run's own files. A line may write again what another line wrote: the
  /// session's own earlier picture or page is replaced.
  std::optional<std::string> claim(const std::string& path, std::string role) const;

  /// Writes `text` to `path`, `what` ("the picture"), whole or not at all; the reason when
  /// it could not ("cannot write the picture "a.svg": Permission denied").
  static std::optional<std::string> write(const std::filesystem::path& path, const char* what,
                                          const std::string& text);
  /// Ends the run for an output that failed, `message` saying why, unless one has already.
  void fail(const std::string& message);

  /// Looks for an output that failed since, unless one failed already.
  void check();
  /// Why the run ended early, an output having failed; nothing while all is well.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  FileClashes files_;  ///< the run's own files
  Check check_;
  std::optional<std::string> failure_;
};

}  // namespace tolvek_sim
