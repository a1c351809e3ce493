// A child process started, waited for and killed: posix_spawn on Linux, CreateProcess on Windows.
#include "tests/support/ChildProcess.h"

#include <stdexcept>
#include <thread>

#include "support/SystemError.h"
#include "testhost/loader/DynamicLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tolvek::support {

#if defined(_WIN32)

namespace {

/// One argument as CreateProcess's command line needs it: quoted, with quotes escaped.
std::wstring quoted(const std::wstring& argument) {
  // Backslashes are held back until the character after them is known, since the started program's
  // C runtime reads them literally unless a quote follows. One backslash before a quote becomes
  // three and the quote: two read back as one, the third escapes the quote.
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// The TRUE makes the handle inheritable, without which the child could not use it as a standard
// stream. The caller closes it.
HANDLE inheritedFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::optional<std::filesystem::path>& output,
                           const std::filesystem::path& errors,
                           const std::filesystem::path& input) {
  // The program's own name leads the line because the child takes its argv[0] from there.
  std::wstring line = quoted(program.wstring());
  for (const std::string& arg : args) line += L" " + quoted(std::filesystem::path(arg).wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritedFile(input.empty() ? std::filesystem::path("NUL") : input,
                                    GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput =
      output ? inheritedFile(*output, GENERIC_WRITE, CREATE_ALWAYS) : INVALID_HANDLE_VALUE;
  startup.hStdError = inheritedFile(errors, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence the mutable buffer; the TRUE passes the
  // inheritable handles on.
  const BOOL created = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &started);
  // Read before the handles are closed, as CloseHandle may replace the last error.
  const DWORD failure = created ? 0 : GetLastError();
  // The child has its own copies by now, so this process drops its handles whether or not the
  // start succeeded.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (!created) {
    SetLastError(failure);
    throw std::runtime_error("cannot start " + program.string() + ": " +
                             ::support::lastWindowsErrorText());
  }
  CloseHandle(started.hThread);
  // Kept open for wait, waitFor and kill; the destructor closes it.
  process_ = started.hProcess;
}

ChildProcess::~ChildProcess() {
  wait();
  CloseHandle(process_);
}

int ChildProcess::wait() {
  if (!status_) {
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    status_ = static_cast<int>(code);
  }
  return *status_;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
  // A status already known skips the wait. Once the process has ended, wait() returns without
  // blocking and stores the status.
  if (!status_ &&
      WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_TIMEOUT) {
    return std::nullopt;
  }
  return wait();
}

// Exit code 137, the same status wait() gives elsewhere for a process ended by SIGKILL.
void ChildProcess::kill() { TerminateProcess(process_, 128 + 9); }

#else

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::optional<std::filesystem::path>& output,
                           const std::filesystem::path& errors,
                           const std::filesystem::path& input) {
  // These actions run in the child, in the order added, before the program starts; this process's
  // own descriptors stay as they are.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                   O_RDONLY, 0);
  if (output) {
    posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else {
    posix_spawn_file_actions_addclose(&actions, 1);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // argv points into these strings, so words must stay unchanged until the spawn returns.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // posix_spawn returns its error number instead of setting errno, and does not search PATH.
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program.string());
}

ChildProcess::~ChildProcess() { wait(); }

int ChildProcess::wait() {
  if (!status_) {
    int status = 0;
    // A signal handler may interrupt the wait, which is then repeated. Any other failure is stored
    // as -1, so later calls return it too.
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return *(status_ = -1);
    }
    // Exit 3 gives 3; an end by SIGKILL gives 128 + 9 = 137.
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  return *status_;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    // Returns 0 while the child runs. Once it returns the pid the child is reaped and cannot be
    // waited for again, so the status must be stored here.
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    } else if (ended < 0 && errno != EINTR) {
      status_ = -1;
    } else if (std::chrono::steady_clock::now() >= end) {
      // The deadline is checked only after a look at the child, so a zero timeout still notices
      // one that has ended.
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return *status_;
}

// Only sends the signal; the child still has to be reaped by wait() or waitFor().
void ChildProcess::kill() { ::kill(pid_, SIGKILL); }

void ChildProcess::signal(int signal) { ::kill(pid_, signal); }

// Only the low eight bits of what the body returns reach the parent: 256 arrives as 0, and -1 as
// 255.
int runForked(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork: " + ::support::errorText(errno));
  // The copy leaves at once, without the exit handlers and destructors of the test's process.
  if (child == 0) _exit(body());
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A child's own status is never negative, so -1 can only mean that the wait failed.
    if (errno != EINTR) return -1;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

#endif

// Built from the executable's directory, so the tests' working directory does not matter.
std::filesystem::path simulatorProgram() {
#if defined(_WIN32)
  return testhost::executableDirectory() / "tolvek-sim.exe";
#else
  return testhost::executableDirectory() / "tolvek-sim";
#endif
}

}  // namespace tolvek::support
