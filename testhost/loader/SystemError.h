#pragma once

#include <string>

namespace testhost {

/// The system's text for the error number `error` (strerror's), for messages.
std::string errorText(int error);

#if defined(_WIN32)
/// The system's text for the calling thread's last Windows error, without a full stop.
std::string lastWindowsErrorText();
#endif

}  // namespace testhost
