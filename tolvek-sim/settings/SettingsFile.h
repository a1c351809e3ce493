// The settings file of a run, which belongs to the user: read as settings lines, edited at exit.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "tolvek-sim/platform/BoundedWait.h"

namespace tolvek_sim {

class SettingsSession;

/// The settings file of a run, which belongs to the user: it is read as settings lines
/// only, and at exit edited, never rewritten from scratch.
///
/// A line is NAME VALUE or NAME "VALUE", a comment (#...) or blank; a UTF-8 byte-order mark
/// at the start is skipped. Any other line (a command, a name alone, an unknown name) is an
/// error naming the file and the line, and nothing in it runs.
///
/// Runs that share the file take turns under its lock (LockedFile); a run waits at most
/// kLongestWait for another to let go, saying so after a second, and a stop (Ctrl-C,
/// SIGTERM) ends the wait at once. Without the lock at the start the run does not go on
/// (refused()); without it at the end the settings are not saved, the error saying what is
/// lost.
class SettingsFile {
 public:
  /// The values of the saved settings, by name.
  using Values = std::map<std::string, std::string, std::less<>>;

  /// The file at `path`, whose lock is waited for at most `longestLockWait`.
  explicit SettingsFile(std::filesystem::path path,
                        std::chrono::milliseconds longestLockWait = kLongestWait)
      : path_(std::move(path)), longestLockWait_(longestLockWait) {}

  /// Reads the file and sets every setting it names, as the console would, so that restored
  /// values reach the plug-in through its change handlers. A missing file is fine. False
  /// when it could not be read (then save() leaves it as it is), its lock was not had (then
  /// refused()) or a line failed; each problem is logged as an error.
  bool load(SettingsSession& session);

  /// True when load() could not have the file's lock: the run must not go on, and save()
  /// does nothing.
  bool refused() const { return refused_; }

  /// Writes into the file what this run changed, under the file's lock, for every way a run
  /// ends: a saved setting (one with the save flag on) whose value differs from the one this
  /// run loaded or last saved. The file is read again as it is now, so that what other runs
  /// or the user wrote meanwhile stays, and written only when a changed value differs from
  /// what reading it would give (a missing line gives the default): that setting's line gets
  /// the new value where it stands, a setting without one gets a line appended, and every
  /// other line (comments, blank lines, unknown names, lines refused, the values of settings
  /// this run left alone) stays byte for byte. Of two runs that change the same setting, the
  /// later save wins. The new text takes the file's place whole or not at all, keeping its
  /// permission bits (writeWholeFile). When the file could not be read, here or at load, it
  /// is left as it is. A run that changed nothing does not lock the file. False, with the
  /// error logged naming the changes lost, when the settings could not be saved.
  bool save(SettingsSession& session);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::chrono::milliseconds longestLockWait_;  ///< the longest wait for another run's lock
  bool refused_ = false;                       ///< load() could not have the lock
  bool unreadable_ = false;  ///< load() could not read it, so what it holds is unknown
  Values known_;             ///< the saved settings' values as this run loaded or last saved them
};

}  // namespace tolvek_sim
