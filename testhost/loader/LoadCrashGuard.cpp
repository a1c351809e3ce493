// A fault during a load turned into a line and an exit: signal handlers on their own stack, or on
// Windows an unhandled-exception filter, the handlers before them put back after.
#include "testhost/loader/LoadCrashGuard.h"

#include <mutex>

#include "support/SystemError.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace testhost {

namespace {

/// Held while a guard lives: the handlers and what they write are the process's own.
std::mutex guarding;

/// Writes `size` bytes of `text` to standard error, as a fault's handler may.
#if defined(_WIN32)
void writeError(const char* text, std::size_t size) {
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &wrote, nullptr);
}
#else
void writeError(const char* text, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(2, text + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}
#endif

/// What the handlers act on, set before they are and cleared after.
struct Armed {
  std::string* lines[LoadCrashGuard::kFaults] = {};
  int status = 0;
#if defined(_WIN32)
  DWORD thread = 0;
  LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
  std::size_t digitsAt = 0;  ///< where the last line's exception code goes
#else
  pid_t thread = 0;
  struct sigaction previous[LoadCrashGuard::kFaults] = {};
  stack_t previousStack = {};
#endif
};
Armed armed;

}  // namespace

#if defined(_WIN32)

namespace {

constexpr DWORD kNamedExceptions[] = {0xC0000005, 0xC000001D, 0xC0000094, 0xC00000FD};
/// The code that the line for any other exception is made with, for its digits to be replaced.
constexpr DWORD kOtherException = 0xC0DEC0DE;

/// `line` with each newline written as the C runtime writes it to standard error in text
/// mode, as the refusal would be.
std::string inTextMode(const std::string& line) {
  std::string written;
  for (const char c : line) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

LONG WINAPI onException(EXCEPTION_POINTERS* fault) {
  if (GetCurrentThreadId() != armed.thread) {
    return armed.previous != nullptr ? armed.previous(fault) : EXCEPTION_CONTINUE_SEARCH;
  }
  const DWORD code = fault->ExceptionRecord->ExceptionCode;
  std::size_t which = LoadCrashGuard::kFaults - 1;
  for (std::size_t i = 0; i < std::size(kNamedExceptions); ++i) {
    if (kNamedExceptions[i] == code) which = i;
  }
  std::string& line = *armed.lines[which];
  if (which == LoadCrashGuard::kFaults - 1 && armed.digitsAt != std::string::npos) {
    for (int digit = 0; digit < 8; ++digit) {
      line[armed.digitsAt + digit] = "0123456789abcdef"[(code >> (28 - 4 * digit)) & 0xf];
    }
  }
  writeError(line.data(), line.size());
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(armed.status));
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

LoadCrashGuard::LoadCrashGuard(const std::function<std::string(const std::string& reason)>& line,
                               int status) {
  for (std::size_t i = 0; i < std::size(kNamedExceptions); ++i) {
    lines_[i] = inTextMode(
        line("crashed while loading (" + support::exceptionText(kNamedExceptions[i]) + ")"));
  }
  lines_[kFaults - 1] =
      inTextMode(line("crashed while loading (" + support::exceptionText(kOtherException) + ")"));
  guarding.lock();
  for (std::size_t i = 0; i < kFaults; ++i) armed.lines[i] = &lines_[i];
  armed.digitsAt = lines_[kFaults - 1].rfind("c0dec0de");
  armed.status = status;
  armed.thread = GetCurrentThreadId();
  armed.previous = SetUnhandledExceptionFilter(&onException);
}

LoadCrashGuard::~LoadCrashGuard() {
  SetUnhandledExceptionFilter(armed.previous);
  armed = {};
  guarding.unlock();
}

#else

namespace {

constexpr int kSignals[LoadCrashGuard::kFaults] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

/// Room for the handler on a stack of its own, with what it calls.
constexpr std::size_t kStackSize = 64 * 1024;
alignas(16) char handlerStack[kStackSize];

/// Gives every signal back its handler from before.
void restoreHandlers() {
  for (std::size_t i = 0; i < LoadCrashGuard::kFaults; ++i) {
    sigaction(kSignals[i], &armed.previous[i], nullptr);
  }
}

void onFault(int signal, siginfo_t* info, void*) {
  if (static_cast<pid_t>(syscall(SYS_gettid)) != armed.thread) {
    // None of the load's: the handler from before takes it, a fault when its instruction
    // runs again, a signal sent when it is sent again.
    restoreHandlers();
    if (info->si_code <= 0) raise(signal);
    return;
  }
  std::size_t which = 0;
  while (which + 1 < LoadCrashGuard::kFaults && kSignals[which] != signal) ++which;
  const std::string& line = *armed.lines[which];
  writeError(line.data(), line.size());
  _exit(armed.status);
}

}  // namespace

LoadCrashGuard::LoadCrashGuard(const std::function<std::string(const std::string& reason)>& line,
                               int status) {
  for (std::size_t i = 0; i < kFaults; ++i) {
    lines_[i] = line("crashed while loading (" + support::signalText(kSignals[i]) + ")");
  }
  guarding.lock();
  for (std::size_t i = 0; i < kFaults; ++i) armed.lines[i] = &lines_[i];
  armed.status = status;
  armed.thread = static_cast<pid_t>(syscall(SYS_gettid));
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = kStackSize;
  sigaltstack(&stack, &armed.previousStack);
  struct sigaction action {};
  action.sa_sigaction = &onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kFaults; ++i) sigaction(kSignals[i], &action, &armed.previous[i]);
}

LoadCrashGuard::~LoadCrashGuard() {
  restoreHandlers();
  sigaltstack(&armed.previousStack, nullptr);
  armed = {};
  guarding.unlock();
}

#endif

}  // namespace testhost
