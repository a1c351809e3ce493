// The system's texts for an error, a signal or a Windows exception, as messages quote them.
#include "support/SystemError.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace support {

// Changes only an ASCII capital, whatever the locale, so "Segmentation fault" becomes
// "segmentation fault" while an empty text or a UTF-8 first byte stays as it is.
std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string errorText(int error) { return std::strerror(error); }

#if defined(_WIN32)
std::string lastWindowsErrorText() {
  // Read before any other system call, which could replace the thread's last error.
  const DWORD code = GetLastError();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in `text`, hence the cast; a
  // length of 0 means failure and leaves the number as the message.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  // System messages usually end in a full stop and a line break, which would break up a sentence
  // quoting them.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

std::string exceptionText(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC0000094:
      return "division by zero";
    case 0xC00000FD:
      return "stack overflow";
    default:
      break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "exception 0x%08lx", code);
  return text;
}
#else
std::string signalText(int signal) { return lowerFirst(strsignal(signal)); }
#endif

}  // namespace support
