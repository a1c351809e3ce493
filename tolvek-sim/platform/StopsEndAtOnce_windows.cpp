// How a stop's handler writes its line and ends the process on Windows.
#include "tolvek-sim/platform/StopsEndAtOnce.h"

#include <windows.h>

namespace tolvek_sim {

std::string asStandardErrorWrites(const std::string& text) {
  std::string written;
  for (const char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

void writeToStandardError(const std::string& line) {
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &wrote,
            nullptr);
}

void endProcessNow(int status) {
  // Not ExitProcess, which would wait for the loader's lock that a hung load holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // TerminateProcess does not return for the process itself.
  __builtin_unreachable();
}

}  // namespace tolvek_sim
