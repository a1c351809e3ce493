// What the system calls an error number, a signal or a Windows exception, for messages.
#pragma once

#include <string>

namespace support {

/// The system's text for the error number `error` (strerror's), for messages.
std::string errorText(int error);

/// `text` starting in lower case, as the system's text is to follow a colon or a parenthesis.
std::string lowerFirst(std::string text);

#if defined(_WIN32)
/// The system's text for the calling thread's last Windows error, without a full stop.
std::string lastWindowsErrorText();

/// What the exception `code` that ended a process is, for messages: "access violation",
/// "illegal instruction", "division by zero", "stack overflow", or "exception 0xc0000409".
std::string exceptionText(unsigned long code);
#else
/// The system's text for the signal `signal` (strsignal's) in lower case, for messages:
/// "segmentation fault", "aborted".
std::string signalText(int signal);
#endif

}  // namespace support
