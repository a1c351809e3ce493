// A fault of the loading thread made a refusal instead of a crash, while the guard lives.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace testhost {

/// Makes a fault of the calling thread, while it lives, a refusal instead of a crash: the
/// line for its reason goes to standard error and the process ends at once with `status`.
/// The faults are SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on Linux (taken on a stack of
/// their own, so that an overflowed one is taken too), an unhandled exception on Windows. A
/// host's own load of a library that loaded in a child process first lives in one: the
/// system's loader, given a broken file, need not do the same twice (it may read memory
/// that nothing wrote), so the child's load vouches for nothing. The handlers that were set
/// (a sanitizer's among them) come back when it goes; a fault of another thread goes to them.
/// One guard lives at a time: another waits for it to go.
class LoadCrashGuard {
 public:
  /// `line` makes, before any fault, the whole line written for a reason such as "crashed
  /// while loading (segmentation fault)": a fault's handler may do no more than write it.
  LoadCrashGuard(const std::function<std::string(const std::string& reason)>& line, int status);
  ~LoadCrashGuard();
  LoadCrashGuard(const LoadCrashGuard&) = delete;
  LoadCrashGuard& operator=(const LoadCrashGuard&) = delete;

  /// How many faults have a line of their own: the five signals, or on Windows four named
  /// exceptions and any other.
  static constexpr std::size_t kFaults = 5;

 private:
  std::array<std::string, kFaults> lines_;
};

}  // namespace testhost
