#include "testhost/loader/LoadProbe.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <thread>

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

/// What the child writes once the library has loaded, once it has unloaded it (or the load was
/// refused), and once its stay after that is over; nothing else.
constexpr std::string_view kLoaded = "loaded\n";
constexpr std::string_view kUnloaded = "unloaded\n";
constexpr std::string_view kEnded = "ended\n";
/// The longest report: loaded, unloaded, then ended.
constexpr std::size_t kLongestReport = kLoaded.size() + kUnloaded.size() + kEnded.size();

/// How long, of the child's time, it may go on once its report was cut short before it is
/// ended: enough to end of itself, or to crash, for the reason to say so.
constexpr std::chrono::milliseconds kAfterCut{1000};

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

/// How far a report went.
enum class Reached {
  Nothing,   ///< not loaded: the library's initialisers, getPlugin or onLoad were running
  Loaded,    ///< onUnload, the plug-in's deletion or the library's finalisers were running
  Unloaded,  ///< the child was staying after the unload
  End,       ///< the whole report
};

/// How far `report` went: a report other than the child's own (written by the library to the
/// pipe's descriptor) went nowhere.
Reached reachedBy(const std::string& report) {
  const std::string whole = std::string(kLoaded) + std::string(kUnloaded) + std::string(kEnded);
  // A library refused in the child reports no load.
  if (report == whole || report == whole.substr(kLoaded.size())) return Reached::End;
  if (report == whole.substr(0, kLoaded.size() + kUnloaded.size()) || report == kUnloaded) {
    return Reached::Unloaded;
  }
  return report == kLoaded ? Reached::Loaded : Reached::Nothing;
}

/// The stage that a report reached, as a refusal names it.
const char* stageOf(Reached reached) {
  switch (reached) {
    case Reached::Nothing:
      return " while loading";
    case Reached::Loaded:
      return " while unloading";
    default:
      return " after unloading";
  }
}

/// How the wait for the child went.
struct Waited {
  bool exited = false;              ///< it saw the child end of itself
  std::optional<std::string> stop;  ///< the stop that ended the wait
  std::string report;  ///< what the child reported, at most a little more than kLongestReport
  bool cut = false;    ///< the report's pipe came to its end before the report did
};

/// How a child that the wait saw end of itself ended.
struct Ending {
  bool crashed = false;  ///< by a fault, or a signal, named by `fault`
  unsigned long status = 0;
  std::string fault;  ///< "segmentation fault", "access violation"
};

/// Why the load is refused after `waited`, whose child ended as `ending` says when the wait saw
/// it end; nothing when the child reported its end and exited of itself in time, as it does
/// when the library loaded and unloaded (or was refused there) and left nothing running that
/// crashed before. A child that the wait did not see end was ended by this process: the end
/// of the wait is the reason, whatever the child came to meanwhile.
std::optional<std::string> refusal(const Waited& waited, const LoadProbe& probe,
                                   const Ending& ending) {
  const Reached reached = reachedBy(waited.report);
  const std::string stage = stageOf(reached);
  // Only the child's own code ends it with status 0, after its report: one that did so with
  // its report cut short had its pipe closed, or was another program by then (exec).
  const std::string cutShort = "closed the report's pipe or replaced the process" + stage;
  if (waited.exited) {
    if (ending.crashed) return "crashed" + stage + " (" + ending.fault + ")";
    if (ending.status != 0) {
      return "ended" + stage + ", with exit status " + std::to_string(ending.status);
    }
    if (reached == Reached::End) return std::nullopt;
    return cutShort;
  }
  if (waited.stop) return "stopped by " + *waited.stop + stage;
  if (waited.cut) return cutShort;
  switch (reached) {
    case Reached::Nothing:
      return "did not finish loading within " + durationText(probe.deadline);
    case Reached::Loaded:
      return "did not finish unloading within " + durationText(probe.deadline);
    default:
      return "did not end after unloading within " + durationText(probe.deadline);
  }
}

/// Runs `trial` on `library` in the child, writing each stage it reaches with `write`, and
/// stays `stay` after the unload, before it writes its end.
void runTrial(const TrialLoad& trial, const std::filesystem::path& library,
              std::chrono::milliseconds stay, const std::function<void(std::string_view)>& write) {
  trial(library, [&write] { write(kLoaded); });
  write(kUnloaded);
  std::this_thread::sleep_for(stay);
  write(kEnded);
}

constexpr const char* kNoChild = "no process could be started to load it first: ";

}  // namespace

#if defined(_WIN32)

namespace {

/// `text` in quotes for a command line: no Windows path holds a quote, nor ends with a
/// backslash that would escape the closing one.
std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

/// Appends to `report` what the pipe holds now, without waiting for more: a process that the
/// child started may hold the pipe open. False once the pipe is at its end, every writer gone.
bool readAvailable(HANDLE pipe, std::string& report) {
  for (int reads = 0; reads < 16; ++reads) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      return GetLastError() != ERROR_BROKEN_PIPE;
    }
    if (available == 0) return true;
    char buffer[64];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
      return GetLastError() != ERROR_BROKEN_PIPE;
    }
    if (report.size() <= kLongestReport) report.append(buffer, got);
  }
  return true;
}

/// A job that ends its processes when its last handle closes, so that a child in it ends
/// with this process however this ends; null when the system gives none.
HANDLE killingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe) {
  if (probe.program.empty()) return kNoChild + std::string("this program's file is not known");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reportRead = nullptr;
  HANDLE reportWrite = nullptr;
  if (!CreatePipe(&reportRead, &reportWrite, &inherit, 0)) {
    return kNoChild + lowerFirst(lastWindowsErrorText());
  }
  SetHandleInformation(reportRead, HANDLE_FLAG_INHERIT, 0);
  const std::string option = kProbeOption;
  std::wstring line =
      quoted(probe.program.wstring()) + L" " + std::wstring(option.begin(), option.end()) + L" " +
      std::to_wstring(reinterpret_cast<std::uintptr_t>(reportWrite)) + L" " +
      std::to_wstring(probe.unloadedStay.count()) + L" " + quoted(library.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Started held, to be in the job before it runs a thing: the job's handle, never inherited,
  // closes as this process ends, and the child ends with it. Without a job (a system that
  // will not nest one) it starts all the same.
  HANDLE job = killingJob();
  const BOOL created = CreateProcessW(probe.program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &started);
  const DWORD failure = GetLastError();
  CloseHandle(reportWrite);
  if (!created) {
    CloseHandle(reportRead);
    if (job != nullptr) CloseHandle(job);
    SetLastError(failure);
    return kNoChild + lowerFirst(lastWindowsErrorText());
  }
  if (job != nullptr && !AssignProcessToJobObject(job, started.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  Waited waited;
  bool reading = true;
  auto deadline = std::chrono::steady_clock::now() + probe.deadline;
  for (;;) {
    if (reading && !readAvailable(reportRead, waited.report)) {
      reading = false;
      if (reachedBy(waited.report) != Reached::End) {
        waited.cut = true;
        deadline = std::min(deadline, std::chrono::steady_clock::now() + kAfterCut);
      }
    }
    if (probe.stopped && (waited.stop = probe.stopped())) break;
    const long long left = millisecondsLeft(deadline - std::chrono::steady_clock::now(), 20);
    if (left == 0) break;
    if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(left)) == WAIT_OBJECT_0) {
      waited.exited = true;
      break;
    }
  }
  if (!waited.exited) TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, INFINITE);
  if (reading) readAvailable(reportRead, waited.report);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  CloseHandle(reportRead);
  if (job != nullptr) CloseHandle(job);
  const Ending ending =
      code >= 0xC0000000 ? Ending{true, code, exceptionText(code)} : Ending{false, code, {}};
  return refusal(waited, probe, ending);
}

void runProbeChild(const TrialLoad& trial) {
  // The command line as probeLoad writes it: the program, the option, the pipe's handle, the
  // stay in milliseconds and the library, each quoted path free of quotes.
  const std::wstring line = GetCommandLineW();
  const std::string option = kProbeOption;
  const std::size_t at = line.find(std::wstring(option.begin(), option.end()) + L" ");
  if (at == std::wstring::npos) return;
  wchar_t* end = nullptr;
  const unsigned long long handle = std::wcstoull(line.c_str() + at + option.size() + 1, &end, 10);
  wchar_t* stayEnd = nullptr;
  const unsigned long long stay = std::wcstoull(end, &stayEnd, 10);
  const auto report = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
  // A handle typed by hand names no pipe that this process inherited.
  if (stayEnd == end || handle == 0 || GetFileType(report) != FILE_TYPE_PIPE) return;
  const std::wstring rest(stayEnd);
  const std::size_t open = rest.find(L'"');
  const std::size_t close = rest.rfind(L'"');
  if (open == std::wstring::npos || close <= open) return;
  const std::filesystem::path library(rest.substr(open + 1, close - open - 1));
  // A fault ends the process with its code at once, for the parent to name, instead of
  // waiting on a debugger or a report's dialogue.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* fault) -> LONG {
    TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
  runTrial(trial, library, std::chrono::milliseconds(stay), [report](std::string_view stage) {
    DWORD wrote = 0;
    WriteFile(report, stage.data(), static_cast<DWORD>(stage.size()), &wrote, nullptr);
  });
  // Ended at once: what the program would do at its exit is no part of the library's test.
  TerminateProcess(GetCurrentProcess(), 0);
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
    runTrial(probe.trial, library, probe.unloadedStay, [&report](std::string_view stage) {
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
  fcntl(report[0], F_SETFL, fcntl(report[0], F_GETFL) | O_NONBLOCK);
  const int exitWatch = exitDescriptor(child);
  Waited waited;
  ChildTime time(child);
  int wakeup = probe.stopWakeup;
  bool reading = true;
  bool reaped = false;
  int status = 0;
  // Of the child's time; shortened once its report is cut short.
  std::chrono::nanoseconds limit = probe.deadline;
  while (!(probe.stopped && (waited.stop = probe.stopped()))) {
    const std::chrono::nanoseconds taken = time.taken();
    // Its time is looked at, and without a descriptor for its end so is that, at least every
    // kLookEvery.
    const bool looking = time.own() || exitWatch < 0;
    const long long left =
        millisecondsLeft(limit - taken, looking ? ChildTime::kLookEvery.count() : INT_MAX);
    if (taken >= limit) break;
    pollfd watched[3] = {
        {reading ? report[0] : -1, POLLIN, 0}, {wakeup, POLLIN, 0}, {exitWatch, POLLIN, 0}};
    const int polled = poll(watched, 3, static_cast<int>(left));
    if (polled < 0 && errno != EINTR) break;
    if (polled > 0) {
      // Woken with no stop left to see: one dealt with before, which stays readable.
      if (watched[1].revents != 0 && !(probe.stopped && probe.stopped())) wakeup = -1;
      if (watched[0].revents != 0 && !readAvailable(report[0], waited.report)) {
        reading = false;
        if (reachedBy(waited.report) != Reached::End) {
          waited.cut = true;
          limit = std::min<std::chrono::nanoseconds>(limit, taken + kAfterCut);
        }
      }
    }
    if (exitWatch >= 0) {
      waited.exited = polled > 0 && watched[2].revents != 0;
    } else if (waitpid(child, &status, WNOHANG) == child) {
      waited.exited = reaped = true;
    }
    if (waited.exited) break;
  }
  // A child that has ended is only reaped; one that has not goes now.
  if (!waited.exited) kill(child, SIGKILL);
  while (!reaped && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (reading) readAvailable(report[0], waited.report);
  close(report[0]);
  if (exitWatch >= 0) close(exitWatch);
  const Ending ending = WIFSIGNALED(status)
                            ? Ending{true, 0, signalText(WTERMSIG(status))}
                            : Ending{false, static_cast<unsigned long>(WEXITSTATUS(status)), {}};
  return refusal(waited, probe, ending);
}

#endif

}  // namespace testhost
