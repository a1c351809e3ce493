// Handlers run in order, any of which may add or remove handlers of the same list while it runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace testhost {

/// Handlers that the host runs in order, any of which may add or remove handlers of the same
/// list during its own call. During a run, removed handlers are only marked (the running one
/// must stay intact until it returns) and added ones wait; both settle once the run ends.
/// Nothing is allocated by a run.
template <typename Entry>
class HandlerList {
 public:
  /// Adds an entry; during a run it joins once the run ends.
  void add(Entry entry) { (running_ > 0 ? waiting_ : live_).push_back({std::move(entry), false}); }

  /// Removes every entry for which `matches` is true, the waiting ones included.
  template <typename Predicate>
  void removeIf(Predicate matches) {
    std::erase_if(waiting_, [&](const Slot& slot) { return matches(slot.entry); });
    for (Slot& slot : live_) slot.removed = slot.removed || matches(slot.entry);
    if (running_ == 0) settle();
  }

  /// Calls `call` with each entry, in order, skipping those removed meanwhile.
  template <typename Call>
  void run(Call call) {
    ++running_;
    // live_ does not grow during a run, so indices and the running entry stay put.
    for (std::size_t i = 0; i < live_.size(); ++i) {
      if (!live_[i].removed) call(live_[i].entry);
    }
    if (--running_ == 0) settle();
  }

  /// Live entries, the waiting ones included.
  std::size_t size() const {
    const auto live =
        std::count_if(live_.begin(), live_.end(), [](const Slot& slot) { return !slot.removed; });
    return static_cast<std::size_t>(live) + waiting_.size();
  }

  /// Forgets every entry. Not to be called during a run.
  void clear() {
    live_.clear();
    waiting_.clear();
  }

 private:
  struct Slot {
    Entry entry;
    bool removed;
  };

  void settle() {
    std::erase_if(live_, [](const Slot& slot) { return slot.removed; });
    for (Slot& slot : waiting_) live_.push_back(std::move(slot));
    waiting_.clear();
  }

  std::vector<Slot> live_;
  std::vector<Slot> waiting_;
  int running_ = 0;
};

}  // namespace testhost
