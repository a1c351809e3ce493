// How a load refuses a fixture library that crashes, in this system's words for the crash.
#pragma once

namespace tolvek::support {

// The fixtures crash by writing through a null pointer: an access violation on Windows, a
// segmentation fault elsewhere.
#if defined(_WIN32)
/// The reason a load gives for a fixture that crashes while it loads.
constexpr const char* kCrashWhileLoading = "crashed while loading (access violation)";
/// The reason a load gives for a fixture that crashes while it unloads.
constexpr const char* kCrashWhileUnloading = "crashed while unloading (access violation)";
#else
/// The reason a load gives for a fixture that crashes while it loads.
constexpr const char* kCrashWhileLoading = "crashed while loading (segmentation fault)";
/// The reason a load gives for a fixture that crashes while it unloads.
constexpr const char* kCrashWhileUnloading = "crashed while unloading (segmentation fault)";
#endif

}  // namespace tolvek::support
