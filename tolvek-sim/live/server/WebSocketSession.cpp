// A page's WebSocket: its handshake, its reads into the inbox, and its writes, each message
// in turn and the newest frame between, into room kept from write to write.
#include "tolvek-sim/live/server/WebSocketSession.h"

#include <chrono>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "tolvek-sim/live/PageMessage.h"
#include "tolvek-sim/live/RequestChecks.h"

namespace tolvek_sim::server {

namespace {

/// How long a page that fell behind has to take its close before its connection is cut.
constexpr std::chrono::seconds kCloseTime{10};
/// The system's send buffer of each page's socket: what waits for a page beyond its queue.
constexpr int kSocketSendBuffer = 256 * 1024;
/// The size of the frames for which each page's room is reserved up front.
constexpr std::size_t kFrameRoom = 64 * 1024;

}  // namespace

// closeTimer_ takes its executor from ws_, which must therefore be declared before it. A refused
// buffer size is ignored: the socket then keeps the system's own.
WebSocketSession::WebSocketSession(const ServerParts& parts, tcp::socket socket)
    : parts_(parts), ws_(std::move(socket)), closeTimer_(ws_.get_executor()) {
  frameOut_.reserve(kFrameRoom);
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().set_option(
      net::socket_base::send_buffer_size(kSocketSendBuffer), ignored);
}

void WebSocketSession::accept(const Request& request) {
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(http::field::server, "tolvek-sim");
    response.set(http::field::sec_websocket_protocol, std::string(kSubprotocol));
  }));
  ws_.read_message_max(kMaxPageMessage);
  ws_.auto_fragment(false);
  // The handler's `self` keeps the session alive during the handshake; if that fails, the page is
  // never numbered and the session is let go. Reading starts after numbering, so each message
  // carries the page's number.
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
    if (error) return;
    self->id_ = self->parts_.pages.opened(self);
    self->read();
    self->pump();
  });
}

void WebSocketSession::queue(SharedText text) {
  if (closing_) return;
  // With 1,000,000 bytes waiting, a message of 48,576 just fits the 1,048,576 allowed, and one
  // byte more closes the page. The message being written is no longer counted, since pump() took
  // it off.
  if (!queue_.empty() &&
      (queuedBytes_ + text->size() > kMostQueuedBytes || queue_.size() >= kMostQueuedMessages)) {
    fallBehind();
    return;
  }
  queuedBytes_ += text->size();
  queue_.push_back(std::move(text));
  pump();
}

// Called whenever there may be something to write: after a queued message, a finished write, a
// hand-out or a close request. Beast allows one write at a time, which writing_ ensures.
void WebSocketSession::pump() {
  if (writing_ || !open_) return;
  if (!queue_.empty()) {
    // control_ owns the text until the write ends, even if fallBehind() clears the queue
    // meanwhile.
    control_ = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= control_->size();
    write(*control_, false);
    return;
  }
  // Reached once the queue is empty, so queued messages go before the close, and no frame is
  // started after it was asked for. writing_ stays set during the close, so a second call cannot
  // start another.
  if (closing_) {
    writing_ = true;
    ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {
      self->writing_ = false;
      self->shut();
    });
    return;
  }
  // frameOut_ is overwritten only here, when no write is reading it.
  if (parts_.outbox.newerFrame(frameSeen_, frameOut_, frameTickEnded_)) write(frameOut_, true);
}

void WebSocketSession::closeSoon() {
  closing_ = true;
  pump();
}

void WebSocketSession::shut() {
  // Makes later calls do nothing, such as one from a timer that had already expired. Closing the
  // socket ends the pending read with an error, and onRead() then takes the page off Pages; doing
  // that here would change the map while Pages loops over it.
  if (!open_) return;
  open_ = false;
  closeTimer_.cancel();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

void WebSocketSession::Written::operator()(beast::error_code error, std::size_t) const {
  self->writing_ = false;
  if (error) {
    self->shut();
    return;
  }
  // Must come before pump(), which may replace frameTickEnded_ with the next frame's.
  if (frame) self->parts_.outbox.frameSent(self->frameTickEnded_);
  self->pump();
}

void WebSocketSession::write(const std::string& text, bool frame) {
  writing_ = true;
  ws_.text(true);
  // Does not copy `text`, so the caller keeps it unchanged until Written runs; control_ and
  // frameOut_ do that.
  ws_.async_write(net::buffer(text), Written{shared_from_this(), frame});
}

void WebSocketSession::fallBehind() {
  parts_.problem("behind", "a page read too slowly: it was closed when over " +
                               std::to_string(kMostQueuedBytes >> 20) +
                               " MiB of messages waited for it");
  // Drops what waits so that the close can follow the write under way, if there is one, without
  // the backlog first.
  queue_.clear();
  queuedBytes_ = 0;
  closeReason_ = {websocket::close_code::try_again_later,
                  "this page read too slowly: over " + std::to_string(kMostQueuedBytes >> 20) +
                      " MiB of messages waited for it"};
  // A page that reads nothing could hold up that write, and the close behind it, indefinitely; the
  // timer then cuts the socket. shut() cancels it, and the handler ignores the cancellation.
  closeTimer_.expires_after(kCloseTime);
  closeTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error) self->shut();
  });
  closeSoon();
}

void WebSocketSession::read() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->onRead(error);
  });
}

void WebSocketSession::onRead(beast::error_code error) {
  if (error) {
    if (error == websocket::error::message_too_big) {
      parts_.problem("size", "a page sent a message over " + std::to_string(kMaxPageMessage) +
                                 " bytes; its connection is closed");
    }
    open_ = false;
    // The one place where a numbered page leaves Pages, whichever side ended the connection. No
    // new read follows, so the session goes when its last handler lets go.
    parts_.pages.closed(id_);
    return;
  }
  handIn();
  // Only after handIn(), which copies the message out of in_; left there, it would be joined to
  // the next one.
  in_.consume(in_.size());
  read();
}

void WebSocketSession::handIn() {
  if (!ws_.got_text()) {
    queue(std::make_shared<const std::string>(
        R"({"type":"error","message":"messages to the session are JSON text, not binary"})"));
    return;
  }
  if (parts_.inbox.push({Incoming::Kind::Message, id_, beast::buffers_to_string(in_.data()), {}})) {
    return;
  }
  // The session is told once per connection, but the page is told for every message refused, so
  // that it can send each again.
  if (!std::exchange(toldBusy_, true)) {
    parts_.problem("busy", "a page sent messages faster than the session runs them; those beyond " +
                               std::to_string(Inbox::kCapacity) + " waiting are refused");
  }
  queue(std::make_shared<const std::string>(
      R"({"type":"error","message":"the session is busy: this message was not run; send it again"})"));
}

}  // namespace tolvek_sim::server
