// The outgoing queue and the newest frame's slot, and the wake-up of the I/O thread that
// allocates nothing.
#include "tolvek-sim/live/server/Outbox.h"

#include <boost/asio/post.hpp>

namespace tolvek_sim::server {

Outbox::Outbox(boost::asio::io_context& io, std::function<void()> handOut)
    : io_(io), handOut_(std::move(handOut)) {}

// Queues under the lock but wakes after releasing it, so the I/O thread does not wait for it on
// starting.
void Outbox::send(ConnectionId to, std::string text) {
  {
    const std::lock_guard lock(queueMutex_);
    queued_.push_back({to, std::make_shared<const std::string>(std::move(text)), false});
  }
  wake();
}

void Outbox::close(ConnectionId to) {
  {
    const std::lock_guard lock(queueMutex_);
    queued_.push_back({to, std::make_shared<const std::string>(), true});
  }
  wake();
}

void Outbox::publishFrame(std::string_view frame, Time tickEnded) {
  {
    const std::lock_guard lock(frameMutex_);
    // Overwrites a frame no page has taken: if 7 and 8 are published while a page writes 6, that
    // page next gets 8.
    frame_.assign(frame);
    frameTickEnded_ = tickEnded;
    ++frameNumber_;
  }
  wake();
}

std::vector<Outgoing>& Outbox::takeQueued() {
  // The hand-out posted from now on sees what comes after this.
  wakePending_.store(false, std::memory_order_release);
  handing_.clear();
  // Were the flag cleared after the swap, a send between the two could skip its wake-up and leave
  // its message waiting.
  const std::lock_guard lock(queueMutex_);
  // Gives queued_ the emptied vector, so both keep their room.
  handing_.swap(queued_);
  return handing_;
}

bool Outbox::newerFrame(std::uint64_t& seen, std::string& out, Time& tickEnded) {
  const std::lock_guard lock(frameMutex_);
  // A new page's `seen` is 0 and the first frame is 1, so nothing is copied before a frame is
  // published.
  if (frameNumber_ == seen) return false;
  seen = frameNumber_;
  out.assign(frame_);
  tickEnded = frameTickEnded_;
  return true;
}

void Outbox::setFrameSent(std::function<void(Time, Time)> observer) {
  frameSent_ = std::move(observer);
}

void Outbox::frameSent(Time tickEnded) const {
  if (frameSent_) frameSent_(tickEnded, std::chrono::steady_clock::now());
}

void Outbox::wake() {
  // Three sends before the hand-out starts post it once.
  if (wakePending_.exchange(true, std::memory_order_acq_rel)) return;
  boost::asio::post(io_, WakeHandler{this});
}

void Outbox::WakeHandler::operator()() const { outbox->handOut_(); }

}  // namespace tolvek_sim::server
