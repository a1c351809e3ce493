// The outgoing queue and the newest frame's slot: what the session's thread hands the I/O
// thread, waking it once for all that came since it last looked.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>

#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/server/HandlerMemory.h"

namespace tolvek_sim::server {

/// A message on its way out, shared by every page it goes to.
using SharedText = std::shared_ptr<const std::string>;

/// What the session's thread asked for: a message to one page or to every page, or a close.
struct Outgoing {
  ConnectionId to;  ///< 0 for every page
  SharedText text;  ///< what to send
  bool close;       ///< close the connection instead of sending
};

/// Called from two threads: the session's thread sends, closes and publishes frames; the I/O
/// thread, each time it is woken, takes what was queued and each page's newest frame. A page
/// that reads slowly gets the newest frame when it can take one, never a queue of frames.
class Outbox {
 public:
  using Time = std::chrono::steady_clock::time_point;

  /// Wakes the I/O thread of `io`, which runs `handOut` then; `io` may be constructed after the
  /// outbox but must be destroyed before it, as a wake-up still queued gives its memory back here.
  Outbox(boost::asio::io_context& io, std::function<void()> handOut);

  /// On the session's thread: queues `text` for page `to`, or for every page when `to` is 0.
  void send(ConnectionId to, std::string text);
  /// On the session's thread: queues the close of page `to`, after what was queued before.
  void close(ConnectionId to);
  /// On the session's thread: makes `frame` the newest frame, whose tick ended at `tickEnded`.
  /// Allocates nothing once frames of its size have been published.
  void publishFrame(std::string_view frame, Time tickEnded);

  /// On the I/O thread: what was queued since the last call, oldest first; the I/O thread's
  /// own until the next call.
  std::vector<Outgoing>& takeQueued();
  /// On the I/O thread: copies the newest frame into `out` and when its tick ended into
  /// `tickEnded` when it is newer than the one numbered `seen`, which it then numbers; false
  /// when it is not.
  bool newerFrame(std::uint64_t& seen, std::string& out, Time& tickEnded);

  /// Set before the first page opens: called on the I/O thread each time a frame has left for
  /// a page's socket, with when its tick ended and when it left.
  void setFrameSent(std::function<void(Time tickEnded, Time sent)> observer);
  /// On the I/O thread: a frame whose tick ended at `tickEnded` has left for a socket.
  void frameSent(Time tickEnded) const;

 private:
  /// Posts the hand-out, unless one is already on its way.
  void wake();

  /// The hand-out as the I/O thread runs it, in the outbox's memory.
  struct WakeHandler {
    Outbox* outbox;
    using allocator_type = HandlerAllocator<void>;
    allocator_type get_allocator() const noexcept { return allocator_type(&outbox->wakeMemory_); }
    void operator()() const;
  };

  boost::asio::io_context& io_;
  const std::function<void()> handOut_;
  std::function<void(Time, Time)> frameSent_;

  std::mutex queueMutex_;                 ///< guards queued_
  std::vector<Outgoing> queued_;          ///< what the session queued since the last hand-out
  std::vector<Outgoing> handing_;         ///< the I/O thread's own: what it took last
  std::mutex frameMutex_;                 ///< guards frame_, frameNumber_ and frameTickEnded_
  std::string frame_;                     ///< the newest frame, in room kept from frame to frame
  std::uint64_t frameNumber_ = 0;         ///< the frames published: the newest one's number
  Time frameTickEnded_;                   ///< when the tick of the newest frame ended
  std::atomic<bool> wakePending_{false};  ///< a hand-out is posted and has not started
  HandlerMemory wakeMemory_;              ///< for the hand-out posted
};

}  // namespace tolvek_sim::server
