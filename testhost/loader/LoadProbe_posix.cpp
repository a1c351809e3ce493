// The load in a child first on Linux: a fork of this process, watched by its own time and
// ended by a pidfd, whatever becomes of the report's pipe.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

#include "support/SystemError.h"
#include "testhost/loader/ChildTime.h"
#include "testhost/loader/LoadProbe.h"
#include "testhost/loader/ProbeReport.h"

namespace testhost {

using namespace probe;

namespace {

/// Gives the fault `signal` its default action, so that it ends the child at once with that
/// signal for the parent to name, whatever handler this process had for it: by the kernel's
/// own call, since a sanitizer that reports faults takes over sigaction and signal.
void endAtOnce(int signal) {
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
  } action{SIG_DFL, 0, nullptr, 0};
  syscall(SYS_rt_sigaction, signal, &action, nullptr, sizeof action.mask);
}

/// A descriptor that turns readable when `child` ends (a pidfd), or -1 where the kernel
/// gives none, when the wait looks for the end every ChildTime::kLookEvery instead.
int exitDescriptor(pid_t child) {
#if defined(SYS_pidfd_open)
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
  return -1;
#endif
}

/// Appends to `report` what the pipe holds now, without waiting for more: a process that the
/// library started may hold it open after the child ends, and write to it. False once the
/// pipe is at its end, every writer gone.
bool readAvailable(int pipe, std::string& report) {
  for (int reads = 0; reads < 16; ++reads) {
    char buffer[64];
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN;
    }
    if (report.size() <= kLongestReport) report.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

/// The child's whole life: the trial, each stage written to `report`, and the end at once.
[[noreturn]] void runChild(const std::filesystem::path& library, const LoadProbe& probe,
                           int report) {
  // A child left hanging goes with its parent, however that ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) endAtOnce(fault);
  runTrial(probe.trial, library, probe.unloadedStay, [report](std::string_view stage) {
    for (std::size_t done = 0; done < stage.size();) {
      const ssize_t wrote = write(report, stage.data() + done, stage.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return;
      done += static_cast<std::size_t>(wrote);
    }
  });
  // Ended at once: what this process would do at its exit is no part of the library's test.
  _exit(0);
}

/// Where the wait for a child is.
struct Watch {
  pid_t child;
  int report;     ///< the report pipe's reading end, not blocking
  int exitWatch;  ///< exitDescriptor(child)
  bool reading = true;
  bool reaped = false;
  int status = 0;  ///< the child's wait status, once reaped
};

/// Waits for the child of `watch` until it ends, its time runs out or a stop comes, reading
/// its report as it goes.
Waited waitForChild(Watch& watch, const LoadProbe& probe) {
  Waited waited;
  ChildTime time(watch.child);
  int wakeup = probe.stopWakeup;
  // Of the child's time; shortened once its report is cut short.
  std::chrono::nanoseconds limit = probe.deadline;
  while (!(probe.stopped && (waited.stop = probe.stopped()))) {
    const std::chrono::nanoseconds taken = time.taken();
    // Its time is looked at, and without a descriptor for its end so is that, at least every
    // kLookEvery.
    const bool looking = time.own() || watch.exitWatch < 0;
    const long long left =
        millisecondsLeft(limit - taken, looking ? ChildTime::kLookEvery.count() : INT_MAX);
    if (taken >= limit) break;
    pollfd watched[3] = {{watch.reading ? watch.report : -1, POLLIN, 0},
                         {wakeup, POLLIN, 0},
                         {watch.exitWatch, POLLIN, 0}};
    const int polled = poll(watched, 3, static_cast<int>(left));
    if (polled < 0 && errno != EINTR) break;
    if (polled > 0) {
      // Woken with no stop left to see: one dealt with before, which stays readable.
      if (watched[1].revents != 0 && !(probe.stopped && probe.stopped())) wakeup = -1;
      if (watched[0].revents != 0 && !readAvailable(watch.report, waited.report)) {
        watch.reading = false;
        if (reachedBy(waited.report) != Reached::End) {
          waited.cut = true;
          limit = std::min<std::chrono::nanoseconds>(limit, taken + kAfterCut);
        }
      }
    }
    if (watch.exitWatch >= 0) {
      waited.exited = polled > 0 && watched[2].revents != 0;
    } else if (waitpid(watch.child, &watch.status, WNOHANG) == watch.child) {
      waited.exited = watch.reaped = true;
    }
    if (waited.exited) break;
  }
  return waited;
}

}  // namespace

std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return kNoChild + support::lowerFirst(support::errorText(errno));
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return kNoChild + support::lowerFirst(support::errorText(error));
  }
  if (child == 0) {
    close(report[0]);
    runChild(library, probe, report[1]);
  }
  close(report[1]);
  fcntl(report[0], F_SETFL, fcntl(report[0], F_GETFL) | O_NONBLOCK);
  Watch watch{child, report[0], exitDescriptor(child)};
  Waited waited = waitForChild(watch, probe);
  // A child that has ended is only reaped; one that has not goes now.
  if (!waited.exited) kill(child, SIGKILL);
  while (!watch.reaped && waitpid(child, &watch.status, 0) < 0 && errno == EINTR) {
  }
  if (watch.reading) readAvailable(report[0], waited.report);
  close(report[0]);
  if (watch.exitWatch >= 0) close(watch.exitWatch);
  const int status = watch.status;
  const Ending ending = WIFSIGNALED(status)
                            ? Ending{true, 0, support::signalText(WTERMSIG(status))}
                            : Ending{false, static_cast<unsigned long>(WEXITSTATUS(status)), {}};
  return refusal(waited, probe, ending);
}

}  // namespace testhost
