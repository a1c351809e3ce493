// How a library is loaded first in a child process, so that a crash or hang costs the child alone.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testhost {

/// What a child process does with a library it loads first: loads it as the host would,
/// calls `loaded` once it has, then unloads it. Whatever it reports is its own; the child
/// stays for LoadProbe::unloadedStay and ends.
using TrialLoad =
    std::function<void(const std::filesystem::path& library, const std::function<void()>& loaded)>;

/// How long the child stays after unloading a library, by default: long enough for a thread
/// that the library left running to crash there, where it costs the child, when its code is
/// gone.
inline constexpr std::chrono::milliseconds kUnloadedStay{200};

/// What this process's own use of a library has come to, as LoadProbe::watch is told.
enum class LibraryUse {
  Loading,  ///< the system's loader is to run the library's initialisers; getPlugin, onLoad follow
  Opened,   ///< the system's loader has returned, the initialisers run
  Loaded,   ///< onLoad has returned, or the load was refused on the way
  Unloading,  ///< onUnload is to be called; the plug-in's deletion and the library's close follow
  Unloaded,   ///< the library is closed, its finalisers run
};

/// How a library is loaded (and unloaded) first in a child process, so that one that crashes
/// or hangs while it loads costs the child, not this process: the system's loader runs a
/// library's initialisers and finalisers, and the host its getPlugin, onLoad and onUnload,
/// none of which a check of the file can judge.
struct LoadProbe {
  /// What the child does: on Linux in a copy of this process (fork), on Windows in
  /// `program`.
  TrialLoad trial;
  /// On Windows, the program started as the child, with kProbeOption, the report's pipe, the
  /// stay and the library: its main hands them to runProbeChild with the same trial (a program
  /// gives its own file, executableFile()). Unused on Linux.
  std::filesystem::path program;
  /// How long the child may take before it counts as hung and is ended: on Linux its own
  /// time, the wall time less what it waited for a processor; on Windows the wall time.
  std::chrono::milliseconds deadline{std::chrono::seconds(10)};
  /// How long the child stays after unloading the library before it reports its end, so that
  /// a thread that the library left running crashes there, as it would crash this process
  /// after its own unload: a refusal "crashed after unloading". Tests that load many times
  /// shorten it.
  std::chrono::milliseconds unloadedStay = kUnloadedStay;
  /// The name of a stop that was asked for ("Ctrl-C", "SIGTERM"), which ends the wait and
  /// the child, or nothing; none never stops.
  std::function<std::optional<std::string>()> stopped;
  /// A descriptor that turns readable when a stop is asked for, so that the wait wakes at
  /// once (Linux; -1 for none, when a signal's interruption alone wakes it). On Windows the
  /// wait looks at `stopped` every 20 ms.
  int stopWakeup = -1;
  /// The line that this process's own load, after the child's came to its end, writes to
  /// standard error before it ends the process with `crashStatus` when it crashes all the
  /// same (LoadCrashGuard), made from the refusal: "cannot load the plug-in "x.so": crashed
  /// while loading (segmentation fault)". None lets such a crash end the process.
  std::function<std::string(const std::string& refusal)> crashLine;
  int crashStatus = 2;
  /// Told, on the thread that loads, of each step of this process's own load of the library
  /// (the one after the child's) and of its unload, with the library's path as given, so that
  /// a program may act while the library's own code runs there, which may never return (a
  /// second Ctrl-C ending the process at once), and after (setting its signal handlers
  /// again). Before Loading and Unloading the host has handed its trace's records to their
  /// file. None watches nothing.
  std::function<void(const std::filesystem::path& library, LibraryUse use)> watch;
};

/// The option with which a program is started as the child of a LoadProbe on Windows.
inline constexpr const char* kProbeOption = "--load-probe-child";

/// Loads and unloads `library` first in a child process as `probe` says, and waits for the
/// child to end: its exit is waited for, not the end of its report's pipe, which a process
/// that the library started may hold open. Nothing when the child reported its end and then
/// exited of itself, the library loaded or refused with a reason that this process's own
/// load then gives again; otherwise why this process must not load it: "crashed while
/// loading (segmentation fault)", "crashed while unloading (aborted)", "crashed after
/// unloading (segmentation fault)", "did not finish loading within 10 s", "stopped by Ctrl-C
/// while loading", "closed the report's pipe or replaced the process while loading" (the
/// report cut short, the child then ending normally or not at all), or why no child could be
/// started.
std::optional<std::string> probeLoad(const std::filesystem::path& library, const LoadProbe& probe);

#if defined(_WIN32)
/// The child's side, in a program whose command line starts with kProbeOption: runs `trial`
/// on the library it names, reports through the pipe it names, and ends the process at once.
/// Returns only when the rest of the command line is not what probeLoad writes (the option
/// given by hand): the program then says so and ends with the status of a usage error.
void runProbeChild(const TrialLoad& trial);
#endif

}  // namespace testhost
