// The pages whose socket is open, on the I/O thread: each numbered as it opens, each handed
// what the session queued for it, all closed when the server stops.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/server/Outbox.h"

namespace tolvek_sim::server {

/// What the pages ask of an open page's socket; on the I/O thread.
class OpenPage {
 public:
  /// Queues a message other than a frame.
  virtual void queue(SharedText text) = 0;
  /// Writes the next message when none is on its way.
  virtual void pump() = 0;
  /// Closes once what is queued is sent.
  virtual void closeSoon() = 0;
  /// Closes now.
  virtual void shut() = 0;

 protected:
  ~OpenPage() = default;
};

/// Each call but count() on the I/O thread alone; the session's thread is told of each page
/// that opens or closes through the inbox.
class Pages {
 public:
  /// Tells `inbox`, which outlives the pages, of each page that opens or closes.
  explicit Pages(Inbox& inbox) : inbox_(inbox) {}

  /// A page's socket opened: its number, which the session is told; once the server stops,
  /// the page is shut at once and not served.
  ConnectionId opened(std::shared_ptr<OpenPage> page);
  /// The page `id` closed: the session is told, once.
  void closed(ConnectionId id);
  /// Hands each of `queued` to its page or to every page, then lets each page write; leaves
  /// `queued` empty.
  void handOut(std::vector<Outgoing>& queued);
  /// Takes no more pages, and closes each once what it was queued is sent.
  void closeAll();
  /// Lets every page go, once the I/O thread has ended.
  void clear() { open_.clear(); }

  /// The pages open; on any thread.
  std::size_t count() const { return count_.load(); }

 private:
  Inbox& inbox_;
  std::map<ConnectionId, std::shared_ptr<OpenPage>> open_;  ///< by number
  ConnectionId nextId_ = 1;
  bool stopping_ = false;              ///< closeAll() was called
  std::atomic<std::size_t> count_{0};  ///< open_'s size, for any thread to read
};

}  // namespace tolvek_sim::server
