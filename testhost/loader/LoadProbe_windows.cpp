// The load in a child first on Windows: this program started again with kProbeOption, in a
// job that ends it with this process, and the child's side of it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "support/SystemError.h"
#include "testhost/loader/LoadProbe.h"
#include "testhost/loader/ProbeReport.h"

namespace testhost {

using namespace probe;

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

/// Waits for the child `process` until it ends, its time runs out or a stop comes, reading
/// its report from `reportRead` as it goes; `reading` goes false once the pipe is at its end.
Waited waitForChild(HANDLE process, HANDLE reportRead, bool& reading, const LoadProbe& probe) {
  Waited waited;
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
    if (WaitForSingleObject(process, static_cast<DWORD>(left)) == WAIT_OBJECT_0) {
      waited.exited = true;
      break;
    }
  }
  return waited;
}

}  // namespace

std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe) {
  if (probe.program.empty()) return kNoChild + std::string("this program's file is not known");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reportRead = nullptr;
  HANDLE reportWrite = nullptr;
  if (!CreatePipe(&reportRead, &reportWrite, &inherit, 0)) {
    return kNoChild + support::lowerFirst(support::lastWindowsErrorText());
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
    return kNoChild + support::lowerFirst(support::lastWindowsErrorText());
  }
  if (job != nullptr && !AssignProcessToJobObject(job, started.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  bool reading = true;
  Waited waited = waitForChild(started.hProcess, reportRead, reading, probe);
  if (!waited.exited) TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, INFINITE);
  if (reading) readAvailable(reportRead, waited.report);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  CloseHandle(reportRead);
  if (job != nullptr) CloseHandle(job);
  const Ending ending = code >= 0xC0000000 ? Ending{true, code, support::exceptionText(code)}
                                           : Ending{false, code, {}};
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

}  // namespace testhost
