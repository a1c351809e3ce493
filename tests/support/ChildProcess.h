// A program run as a process of its own for a test, its output and errors sent to files.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvek::support {

/// A program run as a process of its own, with its standard output and error sent to files,
/// for what only a whole process shows: its exit status with a closed or full standard
/// output, a kill, several runs at once.
class ChildProcess {
 public:
  /// Starts `program` with `args`. Standard output goes to `output`, or is closed when it is
  /// nothing; standard error goes to `errors`. Standard input is `input`, or the system's
  /// empty device when that is empty. A FIFO among them must be open at its other end
  /// already (a reader opened without waiting, or a writer opened for reading and writing):
  /// the start waits until the child has opened it.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::optional<std::filesystem::path>& output,
               const std::filesystem::path& errors, const std::filesystem::path& input = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  /// Waits for the process, if it still runs.
  ~ChildProcess();

  /// Waits for the process to end: its exit status, or 128 plus the signal that ended it.
  int wait();
  /// Waits at most `timeout` for the process to end: its status as wait() gives it, or
  /// nothing when it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds timeout);
  /// Ends the process at once, as a kill -9 does.
  void kill();
#if !defined(_WIN32)
  /// Sends the process `signal`.
  void signal(int signal);
#endif

 private:
  std::optional<int> status_;
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
};

/// The tolvek-sim program built beside the running executable.
std::filesystem::path simulatorProgram();

#if !defined(_WIN32)
/// Runs `body` in a copy of this process (fork), for what the test's own process must not
/// become: another user, or one with a mount namespace of its own. Its exit status: what
/// `body` returned, or 128 plus the signal that ended it.
int runForked(const std::function<int()>& body);
#endif

}  // namespace tolvek::support
