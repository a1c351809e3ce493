// The hook by which a live session takes a sim_tick's ticks over, to run them in slices.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace tolvek_sim {

/// What may take a sim_tick's ticks over, to run them in slices later (a live session, whose
/// pages are served meanwhile). Set and asked on the session's thread.
class TickTaker {
 public:
  /// Takes the ticks of each sim_tick over with `take` from now on: true when it took them.
  /// Empty takes none.
  using Take = std::function<bool(std::int64_t count)>;
  void set(Take take) { take_ = std::move(take); }
  /// True when the `count` ticks of a sim_tick were taken over.
  bool take(std::int64_t count) const { return take_ && take_(count); }

 private:
  Take take_;
};

}  // namespace tolvek_sim
