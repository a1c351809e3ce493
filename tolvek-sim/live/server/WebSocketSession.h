// A page's WebSocket, once opened: what it sends goes to the inbox, and what it is sent goes
// out one message at a time, the queue first, then the newest frame it has not had.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "tolvek-sim/live/server/HandlerMemory.h"
#include "tolvek-sim/live/server/Net.h"
#include "tolvek-sim/live/server/Pages.h"
#include "tolvek-sim/live/server/Responses.h"
#include "tolvek-sim/live/server/ServerParts.h"

namespace tolvek_sim::server {

/// Messages other than frames wait in a queue bounded in bytes and in count: a page behind by
/// more is closed with the reason, and nothing it was sent is left out silently. Frames never
/// queue: each write that ends takes the newest. On the I/O thread alone; lives while an
/// operation holds it.
class WebSocketSession final : public OpenPage,
                               public std::enable_shared_from_this<WebSocketSession> {
 public:
  /// The most bytes of messages other than frames that may wait for a slow page, and the
  /// most such messages: a page behind by more is closed, telling it why.
  static constexpr std::size_t kMostQueuedBytes = 1 << 20;
  static constexpr std::size_t kMostQueuedMessages = 4096;

  /// Serves `socket`, with the server's `parts`.
  WebSocketSession(const ServerParts& parts, tcp::socket socket);

  /// Answers the upgrade `request`, already checked; once the socket is open, the page is
  /// numbered among the pages and its messages are read.
  void accept(const Request& request);

  /// Queues a message other than a frame. A message of any size goes to a page for which
  /// nothing waits (its hello, however long); a page behind by more than the bounds is
  /// closed, with the reason, instead of being sent less than the session said it was.
  void queue(SharedText text) override;
  /// Writes the next message when none is on its way: those queued first, then the newest
  /// frame when it is one this page has not had.
  void pump() override;
  /// Closes once what is queued is sent.
  void closeSoon() override;
  /// Closes now.
  void shut() override;

 private:
  /// The end of a write, with its memory in the session's.
  struct Written {
    std::shared_ptr<WebSocketSession> self;
    bool frame;  ///< it wrote a frame
    using allocator_type = HandlerAllocator<void>;
    allocator_type get_allocator() const noexcept { return allocator_type(&self->writeMemory_); }
    void operator()(beast::error_code error, std::size_t) const;
  };

  void write(const std::string& text, bool frame);
  /// Drops what waits for this page and closes it, telling it why; cuts the connection
  /// when the page does not take the close in time either.
  void fallBehind();
  void read();
  void onRead(beast::error_code error);
  /// Hands the message read to the session, or tells the page why it was not.
  void handIn();

  const ServerParts& parts_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer in_;
  std::deque<SharedText> queue_;  ///< the messages other than frames waiting
  std::size_t queuedBytes_ = 0;   ///< their bytes
  SharedText control_;            ///< the queued message being written
  std::string frameOut_;          ///< the frame being written, in room kept from frame to frame
  std::uint64_t frameSeen_ = 0;   ///< the number of the last frame had
  std::chrono::steady_clock::time_point frameTickEnded_;  ///< when its tick ended
  HandlerMemory writeMemory_;                             ///< for the write on its way
  net::steady_timer closeTimer_;  ///< cuts a page that fell behind and takes no close
  websocket::close_reason closeReason_{websocket::close_code::going_away};
  ConnectionId id_ = 0;
  bool open_ = true;
  bool writing_ = false;
  bool closing_ = false;
  bool toldBusy_ = false;  ///< the session was told once that this page sends too fast
};

}  // namespace tolvek_sim::server
