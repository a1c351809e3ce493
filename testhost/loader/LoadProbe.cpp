#include "testhost/loader/LoadProbe.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "testhost/loader/SystemError.h"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#endif

namespace testhost {

namespace {

/// What the child writes once the library has loaded, and once it is done with it; nothing
/// else.
constexpr std::string_view kLoaded = "loaded\n";
constexpr std::string_view kEnded = "ended\n";
/// The longest report: loaded, then ended.
constexpr std::size_t kLongestReport = kLoaded.size() + kEnded.size();

/// The system's text starting in lower case, to follow a parenthesis or a colon.
std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

/// "10 s", or "250 ms" for a deadline of no whole seconds.
std::string durationText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

/// The whole milliseconds in `left`, rounded up, at least 0 and at most `most`.
long long millisecondsLeft(std::chrono::nanoseconds left, long long most) {
  return std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, most);
}

/// How the wait for the child ended.
struct Waited {
  bool ended = false;               ///< the child ended of itself
  std::optional<std::string> stop;  ///< the stop that ended the wait
  std::string report;  ///< what the child reported, at most a little more than kLongestReport
};

/// How a child that did not report its end ended.
struct End {
  std::string verb;    ///< "crashed", "ended"
  std::string detail;  ///< what follows the stage: " (segmentation fault)", ", with exit status 3"
};

/// Why the load is refused after `waited`, whose child ended as `end` says; nothing when the
/// child reported that it is done.
std::optional<std::string> refusal(const Waited& waited, const LoadProbe& probe, const End& end) {
  if (waited.report.ends_with(kEnded)) return std::nullopt;
  const std::string stage = waited.report == kLoaded ? " while unloading" : " while loading";
  if (waited.stop) return "stopped by " + *waited.stop + stage;
  if (!waited.ended) {
    return "did not finish " + std::string(waited.report == kLoaded ? "unloading" : "loading") +
           " within " + durationText(probe.deadline);
  }
  return end.verb + stage + end.detail;
}

/// Runs `trial` on `library` in the child, writing each stage it reaches with `write`.
void runTrial(const TrialLoad& trial, const std::filesystem::path& library,
              const std::function<void(std::string_view)>& write) {
  trial(library, [&write] { write(kLoaded); });
  write(kEnded);
}

constexpr const char* kNoChild = "no process could be started to load it first: ";

}  // namespace

#if defined(_WIN32)

namespace {

/// How a process that did not report its end ended, by its exit code.
End endOf(DWORD code) {
  if (code >= 0xC0000000) return {"crashed", " (" + exceptionText(code) + ")"};
  return {"ended", ", with exit status " + std::to_string(code)};
}

/// `text` in quotes for a command line: no Windows path holds a quote, nor ends with a
/// backslash that would escape the closing one.
std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

/// Appends to `report` what the pipe holds now, without waiting for more: a process that the
/// child started may hold the pipe open.
void readAvailable(HANDLE pipe, std::string& report) {
  DWORD available = 0;
  while (report.size() <= kLongestReport &&
         PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[64];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) ||
        got == 0) {
      return;
    }
    report.append(buffer, got);
  }
}

}  // namespace

std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reportRead = nullptr;
  HANDLE reportWrite = nullptr;
  if (!CreatePipe(&reportRead, &reportWrite, &inherit, 0)) {
    return kNoChild + lowerFirst(lastWindowsErrorText());
  }
  SetHandleInformation(reportRead, HANDLE_FLAG_INHERIT, 0);
  const std::string option = kProbeOption;
  std::wstring line = quoted(probe.program.wstring()) + L" " +
                      std::wstring(option.begin(), option.end()) + L" " +
                      std::to_wstring(reinterpret_cast<std::uintptr_t>(reportWrite)) + L" " +
                      quoted(library.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL created = CreateProcessW(probe.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &started);
  const DWORD failure = GetLastError();
  CloseHandle(reportWrite);
  if (!created) {
    CloseHandle(reportRead);
    SetLastError(failure);
    return kNoChild + lowerFirst(lastWindowsErrorText());
  }
  CloseHandle(started.hThread);
  Waited waited;
  const auto deadline = std::chrono::steady_clock::now() + probe.deadline;
  for (;;) {
    readAvailable(reportRead, waited.report);
    if (probe.stopped && (waited.stop = probe.stopped())) break;
    const long long left = millisecondsLeft(deadline - std::chrono::steady_clock::now(), 20);
    if (left == 0) break;
    if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(left)) == WAIT_OBJECT_0) {
      waited.ended = true;
      break;
    }
  }
  if (!waited.ended) {
    TerminateProcess(started.hProcess, 1);
    WaitForSingleObject(started.hProcess, INFINITE);
  }
  readAvailable(reportRead, waited.report);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  CloseHandle(reportRead);
  return refusal(waited, probe, endOf(code));
}

int runProbeChild(const TrialLoad& trial) {
  // The command line as probeLoad writes it: the program, the option, the pipe's handle and
  // the library, each quoted path free of quotes.
  const std::wstring line = GetCommandLineW();
  const std::string option = kProbeOption;
  const std::size_t at = line.find(std::wstring(option.begin(), option.end()) + L" ");
  if (at == std::wstring::npos) return 2;
  wchar_t* end = nullptr;
  const unsigned long long handle = std::wcstoull(line.c_str() + at + option.size() + 1, &end, 10);
  const std::wstring rest(end);
  const std::size_t open = rest.find(L'"');
  const std::size_t close = rest.rfind(L'"');
  if (open == std::wstring::npos || close <= open) return 2;
  const std::filesystem::path library(rest.substr(open + 1, close - open - 1));
  // A fault ends the process with its code at once, for the parent to name, instead of
  // waiting on a debugger or a report's dialogue.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* fault) -> LONG {
    TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
  const auto report = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
  runTrial(trial, library, [report](std::string_view stage) {
    DWORD wrote = 0;
    WriteFile(report, stage.data(), static_cast<DWORD>(stage.size()), &wrote, nullptr);
  });
  // Ended at once: what the program would do at its exit is no part of the library's test.
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}

#else

namespace {

/// The text of the file at `path`, at most `most` bytes of it; nothing when it cannot be read.
std::optional<std::string> procText(const std::string& path, std::size_t most) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text(most, '\0');
  const ssize_t got = read(file, text.data(), most);
  close(file);
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

/// The time that the child process has taken of its own since it started: the wall time
/// less what it spent runnable, waiting for a processor, so that a child starved of
/// processors on a loaded machine is not taken for a hung one, while one that sleeps or spins
/// uses its time up. The kernel counts a wait (the second field of /proc/<pid>/schedstat, in
/// nanoseconds) only once the child gets a processor: a child that is runnable and has not
/// run since an earlier look (its processor time, read live, standing still) is waiting now,
/// since that look. The wall time alone where the kernel keeps no such count.
class ChildTime {
 public:
  /// How long the child may go between looks: what its time may count wrongly of a wait
  /// going on.
  static constexpr std::chrono::milliseconds kLookEvery{50};

  explicit ChildTime(pid_t child)
      : child_(child),
        schedstat_("/proc/" + std::to_string(child) + "/schedstat"),
        stat_("/proc/" + std::to_string(child) + "/stat"),
        start_(std::chrono::steady_clock::now()),
        atStart_(counts()),
        last_(atStart_.value_or(Counts{})),
        lastSince_(start_) {}

  /// Whether the time is the child's own, not the wall time.
  bool own() const { return atStart_.has_value(); }

  std::chrono::nanoseconds taken() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds wall = now - start_;
    if (!atStart_) return wall;
    std::chrono::nanoseconds waiting{0};
    const std::optional<Counts> read = counts();
    if (read && read->runnable && last_.runnable && read->ran == last_.ran &&
        read->waited == last_.waited) {
      waiting = now - lastSince_;
    } else if (read) {
      last_ = *read;
      lastSince_ = now;
    }
    return wall - std::chrono::nanoseconds(last_.waited - atStart_->waited) - waiting;
  }

 private:
  struct Counts {
    long long ran = 0;     ///< processor time, in nanoseconds
    long long waited = 0;  ///< time waited for a processor, in nanoseconds
    bool runnable = false;
  };

  std::optional<Counts> counts() const {
    clockid_t clock;
    timespec ran{};
    if (clock_getcpuclockid(child_, &clock) != 0 || clock_gettime(clock, &ran) != 0) {
      return std::nullopt;
    }
    const std::optional<std::string> schedstat = procText(schedstat_, 96);
    const std::optional<std::string> stat = procText(stat_, 512);
    if (!schedstat || !stat) return std::nullopt;
    // "<ran> <waited> <times run>"; "<pid> (<name>) <state> ...", the name holding any byte.
    char* end = nullptr;
    std::strtoll(schedstat->c_str(), &end, 10);
    const char* second = end;
    const long long waited = std::strtoll(second, &end, 10);
    const std::size_t named = stat->rfind(')');
    if (end == second || named == std::string::npos || named + 2 >= stat->size()) {
      return std::nullopt;
    }
    return Counts{ran.tv_sec * 1'000'000'000LL + ran.tv_nsec, waited, (*stat)[named + 2] == 'R'};
  }

  pid_t child_;
  std::string schedstat_;
  std::string stat_;
  std::chrono::steady_clock::time_point start_;
  std::optional<Counts> atStart_;
  Counts last_;                                      ///< the counts of the last look that changed
  std::chrono::steady_clock::time_point lastSince_;  ///< when they were read
};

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

}  // namespace

std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return kNoChild + lowerFirst(errorText(errno));
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return kNoChild + lowerFirst(errorText(error));
  }
  if (child == 0) {
    close(report[0]);
    // A child left hanging goes with its parent, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) endAtOnce(fault);
    runTrial(probe.trial, library, [&report](std::string_view stage) {
      for (std::size_t done = 0; done < stage.size();) {
        const ssize_t wrote = write(report[1], stage.data() + done, stage.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
      }
    });
    // Ended at once: what this process would do at its exit is no part of the library's test.
    _exit(0);
  }
  close(report[1]);
  Waited waited;
  ChildTime time(child);
  int wakeup = probe.stopWakeup;
  while (!(probe.stopped && (waited.stop = probe.stopped()))) {
    const long long left = millisecondsLeft(probe.deadline - time.taken(),
                                            time.own() ? ChildTime::kLookEvery.count() : INT_MAX);
    if (left == 0) break;
    pollfd watched[2] = {{report[0], POLLIN, 0}, {wakeup, POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Woken with no stop left to see: one dealt with before, which stays readable.
    if (watched[1].revents != 0 && !(probe.stopped && probe.stopped())) wakeup = -1;
    if (watched[0].revents == 0) continue;
    char buffer[64];
    const ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      waited.ended = true;
      break;
    }
    if (waited.report.size() <= kLongestReport) {
      waited.report.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(report[0]);
  // The child has ended, or closed the pipe and may not: either way it goes now.
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const End end = WIFSIGNALED(status)
                      ? End{"crashed", " (" + signalText(WTERMSIG(status)) + ")"}
                      : End{"ended", ", with exit status " + std::to_string(WEXITSTATUS(status))};
  return refusal(waited, probe, end);
}

#endif

}  // namespace testhost
