// The inbox's queue under its mutex, a taker woken by a condition variable or its deadline.
#include "tolvek-sim/live/Inbox.h"

#include <utility>

namespace tolvek_sim {

bool Inbox::push(Incoming item) {
  {
    const std::lock_guard lock(mutex_);
    const bool message = item.kind == Incoming::Kind::Message;
    if (message && messages_ >= kCapacity) return false;
    // Problems are logged once each: those beyond a full queue tell nothing new.
    if (item.kind == Incoming::Kind::Problem && items_.size() >= kCapacity) return false;
    if (message) ++messages_;
    items_.push_back(std::move(item));
  }
  // Signalled after the lock is released, so the woken thread need not wait for it.
  ready_.notify_one();
  return true;
}

std::optional<Incoming> Inbox::take() {
  const std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  Incoming item = std::move(items_.front());
  items_.pop_front();
  if (item.kind == Incoming::Kind::Message) --messages_;
  return item;
}

void Inbox::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The predicate catches an item pushed before the wait began and ignores spurious wakeups.
  ready_.wait_until(lock, deadline, [this] { return !items_.empty(); });
}

}  // namespace tolvek_sim
