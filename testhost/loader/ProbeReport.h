// What the child of a LoadProbe reports, stage by stage, and the refusal that its parent makes
// of the report and of how the child ended; shared by the Linux and Windows probes.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "testhost/loader/LoadProbe.h"

namespace testhost::probe {

/// What the child writes once the library has loaded, once it has unloaded it (or the load was
/// refused), and once its stay after that is over; nothing else.
inline constexpr std::string_view kLoaded = "loaded\n";
inline constexpr std::string_view kUnloaded = "unloaded\n";
inline constexpr std::string_view kEnded = "ended\n";
/// The longest report: loaded, unloaded, then ended.
inline constexpr std::size_t kLongestReport = kLoaded.size() + kUnloaded.size() + kEnded.size();

/// How long, of the child's time, it may go on once its report was cut short before it is
/// ended: enough to end of itself, or to crash, for the reason to say so.
inline constexpr std::chrono::milliseconds kAfterCut{1000};

/// How each refusal for a child that could not be started begins.
inline constexpr const char* kNoChild = "no process could be started to load it first: ";

/// How far a report went.
enum class Reached {
  Nothing,   ///< not loaded: the library's initialisers, getPlugin or onLoad were running
  Loaded,    ///< onUnload, the plug-in's deletion or the library's finalisers were running
  Unloaded,  ///< the child was staying after the unload
  End,       ///< the whole report
};

/// How far `report` went: a report other than the child's own (written by the library to the
/// pipe's descriptor) went nowhere.
Reached reachedBy(const std::string& report);

/// How the wait for the child went.
struct Waited {
  bool exited = false;              ///< it saw the child end of itself
  std::optional<std::string> stop;  ///< the stop that ended the wait
  std::string report;  ///< what the child reported, at most a little more than kLongestReport
  bool cut = false;    ///< the report's pipe came to its end before the report did
};

/// How a child that the wait saw end of itself ended.
struct Ending {
  bool crashed = false;      ///< by a fault, or a signal, named by `fault`
  unsigned long status = 0;  ///< its exit status, or on Windows its exception's code
  std::string fault;         ///< "segmentation fault", "access violation"
};

/// Why the load is refused after `waited`, whose child ended as `ending` says when the wait saw
/// it end; nothing when the child reported its end and exited of itself in time, as it does
/// when the library loaded and unloaded (or was refused there) and left nothing running that
/// crashed before. A child that the wait did not see end was ended by this process: the end
/// of the wait is the reason, whatever the child came to meanwhile.
std::optional<std::string> refusal(const Waited& waited, const LoadProbe& probe,
                                   const Ending& ending);

/// Runs `trial` on `library` in the child, writing each stage it reaches with `write`, and
/// stays `stay` after the unload, before it writes its end.
void runTrial(const TrialLoad& trial, const std::filesystem::path& library,
              std::chrono::milliseconds stay, const std::function<void(std::string_view)>& write);

/// The whole milliseconds in `left`, rounded up, at least 0 and at most `most`.
long long millisecondsLeft(std::chrono::nanoseconds left, long long most);

}  // namespace testhost::probe
