// The time that a child process has taken of its own, less its waits for a processor (Linux).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace testhost::probe {

/// The time that the child process has taken of its own since it started: the wall time
/// less what it spent runnable, waiting for a processor, so that a child starved of
/// processors on a loaded machine is not taken for a hung one, while one that sleeps or spins
/// uses its time up. The kernel counts a wait (the second field of /proc/<pid>/schedstat, in
/// nanoseconds) only once the child gets a processor: a child that is runnable and has not
/// run since an earlier look (its processor time, read live, standing still) is waiting now,
/// since that look. The wall time alone where the kernel keeps no such count. Used by the
/// thread that waits for the child alone.
class ChildTime {
 public:
  /// How long the child may go between looks: what its time may count wrongly of a wait
  /// going on.
  static constexpr std::chrono::milliseconds kLookEvery{50};

  explicit ChildTime(pid_t child);

  /// Whether the time is the child's own, not the wall time.
  bool own() const { return atStart_.has_value(); }

  /// The child's own time since it started, as of now.
  std::chrono::nanoseconds taken();

 private:
  struct Counts {
    long long ran = 0;     ///< processor time, in nanoseconds
    long long waited = 0;  ///< time waited for a processor, in nanoseconds
    bool runnable = false;
  };

  /// The kernel's counts for the child now; nothing when they cannot be read.
  std::optional<Counts> counts() const;

  pid_t child_;
  std::string schedstat_;  ///< /proc/<pid>/schedstat
  std::string stat_;       ///< /proc/<pid>/stat
  std::chrono::steady_clock::time_point start_;
  std::optional<Counts> atStart_;
  Counts last_;                                      ///< the counts of the last look that changed
  std::chrono::steady_clock::time_point lastSince_;  ///< when they were read
};

}  // namespace testhost::probe
