// The child's report read for how far it went, and the refusal made of it.
#include "testhost/loader/ProbeReport.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace testhost::probe {

namespace {

/// "10 s", or "250 ms" for a deadline of no whole seconds.
std::string durationText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

/// The stage that a report reached, as a refusal names it, by Reached.
constexpr const char* kStageOf[] = {" while loading", " while unloading", " after unloading",
                                    " after unloading"};
static_assert(std::size(kStageOf) == static_cast<std::size_t>(Reached::End) + 1);

}  // namespace

Reached reachedBy(const std::string& report) {
  const std::string whole = std::string(kLoaded) + std::string(kUnloaded) + std::string(kEnded);
  // A library refused in the child reports no load.
  if (report == whole || report == whole.substr(kLoaded.size())) return Reached::End;
  if (report == whole.substr(0, kLoaded.size() + kUnloaded.size()) || report == kUnloaded) {
    return Reached::Unloaded;
  }
  return report == kLoaded ? Reached::Loaded : Reached::Nothing;
}

std::optional<std::string> refusal(const Waited& waited, const LoadProbe& probe,
                                   const Ending& ending) {
  const Reached reached = reachedBy(waited.report);
  const std::string stage = kStageOf[static_cast<int>(reached)];
  // Only the child's own code ends it with status 0, after its report: one that did so with
  // its report cut short had its pipe closed, or was another program by then (exec).
  const std::string cutShort = "closed the report's pipe or replaced the process" + stage;
  if (waited.exited) {
    if (ending.crashed) return "crashed" + stage + " (" + ending.fault + ")";
    if (ending.status != 0) {
      return "ended" + stage + ", with exit status " + std::to_string(ending.status);
    }
    if (reached == Reached::End) return std::nullopt;
    return cutShort;
  }
  if (waited.stop) return "stopped by " + *waited.stop + stage;
  if (waited.cut) return cutShort;
  switch (reached) {
    case Reached::Nothing:
      return "did not finish loading within " + durationText(probe.deadline);
    case Reached::Loaded:
      return "did not finish unloading within " + durationText(probe.deadline);
    default:
      return "did not end after unloading within " + durationText(probe.deadline);
  }
}

void runTrial(const TrialLoad& trial, const std::filesystem::path& library,
              std::chrono::milliseconds stay, const std::function<void(std::string_view)>& write) {
  trial(library, [&write] { write(kLoaded); });
  write(kUnloaded);
  std::this_thread::sleep_for(stay);
  write(kEnded);
}

long long millisecondsLeft(std::chrono::nanoseconds left, long long most) {
  return std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, most);
}

}  // namespace testhost::probe
