// The server on Boost.Beast: the page served, each socket checked and opened, what is sent queued.
#include "tolvek-sim/live/WebServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "tolvek-sim/live/MachineNames.h"
#include "tolvek-sim/live/PageMessage.h"

namespace tolvek_sim {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

/// How long a browser may take to send a whole request or open the socket.
constexpr std::chrono::seconds kRequestTime{30};
/// The most bytes of messages other than frames that may wait for a slow page, and the
/// most such messages: a page behind by more is closed, telling it why.
constexpr std::size_t kMostQueuedBytes = 1 << 20;
constexpr std::size_t kMostQueuedMessages = 4096;
/// The most connections that may wait without the token, sending a request or yet to open
/// the socket: beyond, the oldest is closed, so that idle connections of another process
/// cannot take every descriptor and keep the user's page out.
constexpr std::size_t kMostWaiting = 64;
/// How long accepting pauses when no descriptor is left, rather than retrying at once.
constexpr std::chrono::milliseconds kAcceptPause{50};
/// How long a page that fell behind has to take its close before its connection is cut.
constexpr std::chrono::seconds kCloseTime{10};
/// The system's send buffer of each page's socket: what waits for a page beyond its queue.
constexpr int kSocketSendBuffer = 256 * 1024;
/// A message on its way out, shared by every page it goes to.
using SharedText = std::shared_ptr<const std::string>;
/// The size of the frames for which each connection's buffer is reserved up front.
constexpr std::size_t kFrameRoom = 64 * 1024;

/// Memory for the one operation of a kind that is ever on its way (the wake-up of the I/O
/// thread, a page's write), so that one for each frame allocates nothing: Asio keeps no
/// memory of its own for an operation as large as a WebSocket write.
struct HandlerMemory {
  alignas(std::max_align_t) unsigned char bytes[2048];
  std::atomic<bool> used{false};
};

/// Allocates an operation in its HandlerMemory, and anything larger or a second one on the
/// heap.
template <typename T>
struct HandlerAllocator {
  using value_type = T;
  HandlerMemory* memory;

  explicit HandlerAllocator(HandlerMemory* m) : memory(m) {}
  template <typename U>
  HandlerAllocator(const HandlerAllocator<U>& other) : memory(other.memory) {}

  T* allocate(std::size_t n) {
    const std::size_t size = n * sizeof(T);
    if (size <= sizeof memory->bytes && !memory->used.exchange(true, std::memory_order_acquire)) {
      return reinterpret_cast<T*>(memory->bytes);
    }
    return static_cast<T*>(::operator new(size));
  }
  void deallocate(T* p, std::size_t) {
    if (reinterpret_cast<unsigned char*>(p) == memory->bytes) {
      memory->used.store(false, std::memory_order_release);
    } else {
      ::operator delete(p);
    }
  }
  template <typename U>
  bool operator==(const HandlerAllocator<U>& other) const {
    return memory == other.memory;
  }
  template <typename U>
  bool operator!=(const HandlerAllocator<U>& other) const {
    return memory != other.memory;
  }
};

/// A response with a short text for a person, closing the connection.
http::response<http::string_body> refusal(http::status status, unsigned version, std::string text) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::server, "tolvek-sim");
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(false);
  response.body() = std::move(text) + "\n";
  response.prepare_payload();
  return response;
}

}  // namespace

class Socket;
class HttpConnection;

class WebServer::Impl {
 public:
  explicit Impl(Setup setup) : setup_(std::move(setup)), acceptor_(io_), acceptPause_(io_) {}

  bool open(std::string& error);
  void startThread() {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  void stop();

  void send(ConnectionId to, std::string text, bool close);
  void publishFrame(std::string_view frame, WebServer::Time tickEnded);

  /// Tells the session of something malformed; `topic` groups what it logs once.
  void problem(std::string topic, std::string text) {
    setup_.inbox->push({Incoming::Kind::Problem, 0, std::move(text), std::move(topic)});
  }
  /// Copies the newest frame into `out`, and when its tick ended into `tickEnded`, when it
  /// is newer than `seen`; false when it is not.
  bool newerFrame(std::uint64_t& seen, std::string& out, WebServer::Time& tickEnded) {
    const std::lock_guard lock(frameMutex_);
    if (frameSeq_ == seen) return false;
    seen = frameSeq_;
    out.assign(frame_);
    tickEnded = frameTickEnded_;
    return true;
  }
  /// A frame whose tick ended at `tickEnded` has left for a socket.
  void frameSent(WebServer::Time tickEnded) {
    if (frameSent_) frameSent_(tickEnded, std::chrono::steady_clock::now());
  }

  std::function<void(WebServer::Time, WebServer::Time)> frameSent_;

  /// What the session offers to download, at its path.
  struct Download {
    std::string path;
    std::string fileName;
    std::string body;
  };
  bool serveDownload(ConnectionId page, Download download) {
    const std::size_t bytes = download.body.size();
    const std::lock_guard lock(downloadMutex_);
    // What the page was offered before goes first: a page fetches the latest it asked for.
    downloads_.erase(page);
    if (downloadBytes_->load() + bytes > kMostDownloadBytes) return false;
    // Its bytes count until the last response sending it is done with it, which may be a
    // handler that the I/O context destroys after the server.
    *downloadBytes_ += bytes;
    downloads_[page] = std::shared_ptr<const Download>(
        new Download(std::move(download)), [held = downloadBytes_, bytes](const Download* done) {
          *held -= bytes;
          delete done;
        });
    return true;
  }
  void forgetDownload(ConnectionId page) {
    const std::lock_guard lock(downloadMutex_);
    downloads_.erase(page);
  }
  /// The download at `target`, or null; a GET takes it, so that it is fetched once.
  std::shared_ptr<const Download> download(std::string_view target, bool take) {
    const std::lock_guard lock(downloadMutex_);
    for (auto kept = downloads_.begin(); kept != downloads_.end(); ++kept) {
      const std::string& path = kept->second->path;
      if (path.size() != target.size()) continue;
      // As long whatever the target holds, as Token::matches.
      unsigned char differs = 0;
      for (std::size_t i = 0; i < target.size(); ++i) {
        differs |= static_cast<unsigned char>(path[i] ^ target[i]);
      }
      if (differs != 0) continue;
      std::shared_ptr<const Download> found = kept->second;
      if (take) downloads_.erase(kept);
      return found;
    }
    return nullptr;
  }

  /// A connection that waits without the token, newest; closes the oldest beyond
  /// kMostWaiting. On the I/O thread, as the two below.
  std::list<HttpConnection*>::iterator waiting(HttpConnection* connection);
  /// A connection that no longer waits: it closed, or opens the socket.
  void doneWaiting(std::list<HttpConnection*>::iterator at) { waiting_.erase(at); }
  /// A socket that opened, now served; on the I/O thread.
  ConnectionId opened(std::shared_ptr<Socket> socket);
  void closed(ConnectionId id);

  Setup setup_;
  Listening listening_;
  /// The connections without the token, oldest first; before io_, as the handlers that io_
  /// destroys last hold connections that leave it.
  std::list<HttpConnection*> waiting_;
  net::io_context io_;
  tcp::acceptor acceptor_;
  net::steady_timer acceptPause_;  ///< the pause of accepting when no descriptor is left
  std::size_t connectionCount() const { return connections_.load(); }

 private:
  void accept();
  /// On the I/O thread: hands out what the session queued, and each page's newest frame.
  void onWake();
  void wake();

  struct WakeHandler {
    Impl* impl;
    using allocator_type = HandlerAllocator<void>;
    allocator_type get_allocator() const noexcept { return allocator_type(&impl->wakeMemory_); }
    void operator()() const { impl->onWake(); }
  };

  struct Outgoing {
    ConnectionId to;  ///< 0 for every page
    SharedText text;
    bool close;  ///< close the connection instead of sending
  };

  std::thread thread_;
  std::mutex downloadMutex_;
  /// The download offered to each page and not yet fetched, each shared by the responses on
  /// their way.
  std::map<ConnectionId, std::shared_ptr<const Download>> downloads_;
  /// The bytes of every download offered or on its way: within kMostDownloadBytes.
  std::shared_ptr<std::atomic<std::size_t>> downloadBytes_ =
      std::make_shared<std::atomic<std::size_t>>(0);
  std::mutex frameMutex_;
  std::string frame_;
  std::uint64_t frameSeq_ = 0;
  WebServer::Time frameTickEnded_;
  std::mutex outMutex_;
  std::vector<Outgoing> outbox_;
  std::vector<Outgoing> handing_;  ///< the outbox taken by the I/O thread
  std::atomic<bool> wakePending_{false};
  HandlerMemory wakeMemory_;
  std::atomic<std::size_t> connections_{0};
  // The I/O thread's own.
  std::map<ConnectionId, std::shared_ptr<Socket>> sockets_;
  ConnectionId nextId_ = 1;
  bool stopping_ = false;
};

/// A page's WebSocket, once opened; lives on the I/O thread.
class Socket : public std::enable_shared_from_this<Socket> {
 public:
  Socket(WebServer::Impl& server, tcp::socket socket)
      : server_(server), ws_(std::move(socket)), closeTimer_(ws_.get_executor()) {
    frameOut_.reserve(kFrameRoom);
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(
        net::socket_base::send_buffer_size(kSocketSendBuffer), ignored);
  }

  /// Answers the upgrade `request`, already checked, and starts reading.
  void accept(const http::request<http::string_body>& request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::server, "tolvek-sim");
      response.set(http::field::sec_websocket_protocol, std::string(kSubprotocol));
    }));
    ws_.read_message_max(kMaxPageMessage);
    ws_.auto_fragment(false);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      self->id_ = self->server_.opened(self);
      self->read();
      self->pump();
    });
  }

  /// Queues a message other than a frame. A message of any size goes to a page for which
  /// nothing waits (its hello, however long); a page behind by more than the bounds is
  /// closed, with the reason, instead of being sent less than the session said it was.
  void queue(SharedText text) {
    if (closing_) return;
    if (!queue_.empty() &&
        (queuedBytes_ + text->size() > kMostQueuedBytes || queue_.size() >= kMostQueuedMessages)) {
      fallBehind();
      return;
    }
    queuedBytes_ += text->size();
    queue_.push_back(std::move(text));
    pump();
  }

  /// Writes the next message when none is on its way: those queued first, then the newest
  /// frame when it is one this page has not had.
  void pump() {
    if (writing_ || !open_) return;
    if (!queue_.empty()) {
      control_ = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= control_->size();
      write(*control_, false);
      return;
    }
    if (closing_) {
      writing_ = true;
      ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {
        self->writing_ = false;
        self->shut();
      });
      return;
    }
    if (server_.newerFrame(frameSeen_, frameOut_, frameTickEnded_)) write(frameOut_, true);
  }

  /// Closes once what is queued is sent.
  void closeSoon() {
    closing_ = true;
    pump();
  }
  /// Closes now.
  void shut() {
    if (!open_) return;
    open_ = false;
    closeTimer_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  ConnectionId id() const { return id_; }

 private:
  /// The end of a write, with its memory in the socket's.
  struct Written {
    std::shared_ptr<Socket> self;
    bool frame;  ///< it wrote a frame
    using allocator_type = HandlerAllocator<void>;
    allocator_type get_allocator() const noexcept { return allocator_type(&self->writeMemory_); }
    void operator()(beast::error_code error, std::size_t) const {
      self->writing_ = false;
      if (error) {
        self->shut();
        return;
      }
      if (frame) self->server_.frameSent(self->frameTickEnded_);
      self->pump();
    }
  };

  void write(const std::string& text, bool frame) {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(text), Written{shared_from_this(), frame});
  }

  /// Drops what waits for this page and closes it, telling it why; cuts the connection
  /// when the page does not take the close in time either.
  void fallBehind() {
    server_.problem("behind", "a page read too slowly: it was closed when over " +
                                  std::to_string(kMostQueuedBytes >> 20) +
                                  " MiB of messages waited for it");
    queue_.clear();
    queuedBytes_ = 0;
    closeReason_ = {websocket::close_code::try_again_later,
                    "this page read too slowly: over " + std::to_string(kMostQueuedBytes >> 20) +
                        " MiB of messages waited for it"};
    closeTimer_.expires_after(kCloseTime);
    closeTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
      if (!error) self->shut();
    });
    closeSoon();
  }

  void read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->onRead(error);
    });
  }

  void onRead(beast::error_code error) {
    if (error) {
      if (error == websocket::error::message_too_big) {
        server_.problem("size", "a page sent a message over " + std::to_string(kMaxPageMessage) +
                                    " bytes; its connection is closed");
      }
      open_ = false;
      server_.closed(id_);
      return;
    }
    if (!ws_.got_text()) {
      queue(std::make_shared<const std::string>(
          R"({"type":"error","message":"messages to the session are JSON text, not binary"})"));
    } else if (!server_.setup_.inbox->push(
                   {Incoming::Kind::Message, id_, beast::buffers_to_string(in_.data()), {}})) {
      if (!std::exchange(toldBusy_, true))
        server_.problem("busy",
                        "a page sent messages faster than the session runs them; those "
                        "beyond " +
                            std::to_string(Inbox::kCapacity) + " waiting are refused");
      queue(std::make_shared<const std::string>(
          R"({"type":"error","message":"the session is busy: this message was not run; send it again"})"));
    }
    in_.consume(in_.size());
    read();
  }

  WebServer::Impl& server_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer in_;
  std::deque<SharedText> queue_;
  std::size_t queuedBytes_ = 0;
  SharedText control_;    ///< the queued message being written
  std::string frameOut_;  ///< the frame being written, in room kept from frame to frame
  std::uint64_t frameSeen_ = 0;
  WebServer::Time frameTickEnded_;  ///< when the tick of the frame being written ended
  HandlerMemory writeMemory_;       ///< for the write on its way
  net::steady_timer closeTimer_;    ///< cuts a page that fell behind and takes no close
  websocket::close_reason closeReason_{websocket::close_code::going_away};
  ConnectionId id_ = 0;
  bool open_ = true;
  bool writing_ = false;
  bool closing_ = false;
  bool toldBusy_ = false;  ///< the session was told once that this page sends too fast
};

/// A connection before it is a socket: its HTTP requests, each checked.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(WebServer::Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)) {}
  ~HttpConnection() { stopWaiting(); }

  /// Counts it among those waiting without the token: the server may close it.
  void startWaiting() {
    waitingAt_ = server_.waiting(this);
    isWaiting_ = true;
  }

  /// Closes the connection, as its end does; what is on its way ends aborted.
  void close() {
    stopWaiting();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  void read() {
    parser_.emplace();
    parser_->header_limit(kMaxPageMessage);
    parser_->body_limit(kMaxPageMessage);
    stream_.expires_after(kRequestTime);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
  }

 private:
  void onRead(beast::error_code error) {
    if (error == http::error::end_of_stream || error == net::error::operation_aborted ||
        error == beast::error::timeout || error == net::error::connection_reset ||
        error == net::error::eof) {
      close();
      return;
    }
    if (error) {
      server_.problem("request", "a request was not HTTP or held over " +
                                     std::to_string(kMaxPageMessage) +
                                     " bytes: " + error.message());
      respond(refusal(http::status::bad_request, 11, "tolvek-sim: the request is not understood"));
      return;
    }
    const http::request<http::string_body>& request = parser_->get();
    const Listening& listening = server_.listening_;
    // HTTP asks for a 400 when a request names its host twice; which one a proxy or a
    // check takes is not for the request to choose.
    if (request.count(http::field::host) > 1) {
      server_.problem("hosts", "a request named its host twice; it was refused");
      respond(refusal(http::status::bad_request, request.version(),
                      "tolvek-sim: a request names one host"));
      return;
    }
    const auto host = request[http::field::host];
    if (!hostAllowed({host.data(), host.size()}, listening)) {
      server_.problem("host", "a request named the host \"" + std::string(host.substr(0, 80)) +
                                  "\", which is not this machine's; it was refused");
      respond(refusal(http::status::forbidden, request.version(),
                      "tolvek-sim answers only at " + answeredAt(listening)));
      return;
    }
    if (websocket::is_upgrade(request)) {
      upgrade(request);
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      respond(refusal(http::status::method_not_allowed, request.version(),
                      "tolvek-sim serves its page to GET only"));
      return;
    }
    if (auto download = server_.download({request.target().data(), request.target().size()},
                                         request.method() == http::verb::get)) {
      respondDownload(request, std::move(download));
      return;
    }
    if (request.target() != "/" && request.target() != "/index.html") {
      respond(
          refusal(http::status::not_found, request.version(), "tolvek-sim serves one page, at /"));
      return;
    }
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::server, "tolvek-sim");
    response.set(http::field::content_type, "text/html; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                 "img-src data: blob:; connect-src 'self'; frame-ancestors 'none'; "
                 "base-uri 'none'; form-action 'none'");
    if (request.method() == http::verb::get) response.body() = server_.setup_.page;
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    if (request.method() == http::verb::head) response.content_length(server_.setup_.page.size());
    respond(std::move(response));
  }

  void upgrade(const http::request<http::string_body>& request) {
    const Listening& listening = server_.listening_;
    if (request.target() != "/socket") {
      respond(refusal(http::status::not_found, request.version(),
                      "the session's socket is at /socket"));
      return;
    }
    const auto origin = request[http::field::origin];
    if (!originAllowed({origin.data(), origin.size()}, listening)) {
      server_.problem("origin", "a socket was asked for from the origin \"" +
                                    std::string(origin.substr(0, 80)) +
                                    "\", not the page's own; it was refused");
      respond(refusal(http::status::forbidden, request.version(),
                      "tolvek-sim opens its socket to its own page only"));
      return;
    }
    // Headers of a list given twice are one list, and a token in each is two tokens.
    std::string protocols;
    const auto [first, last] = request.equal_range(http::field::sec_websocket_protocol);
    for (auto field = first; field != last; ++field) {
      if (!protocols.empty()) protocols += ", ";
      protocols.append(field->value().data(), field->value().size());
    }
    const std::optional<std::string_view> token = offeredToken(protocols);
    if (!token || !server_.setup_.token->matches(*token)) {
      server_.problem("token", std::string("a page asked for the socket ") +
                                   (token ? "with a wrong token" : "without the token") +
                                   "; it was refused");
      respond(refusal(http::status::forbidden, request.version(),
                      "tolvek-sim opens its socket only with the token of the address it printed"));
      return;
    }
    stream_.expires_never();
    stopWaiting();
    auto socket = std::make_shared<Socket>(server_, stream_.release_socket());
    socket->accept(request);
  }

  /// Sends `download` whole, from its one copy.
  void respondDownload(const http::request<http::string_body>& request,
                       std::shared_ptr<const WebServer::Impl::Download> download) {
    using Body = http::span_body<const char>;
    http::response<Body> response{http::status::ok, request.version()};
    response.set(http::field::server, "tolvek-sim");
    response.set(http::field::content_type, "text/html; charset=utf-8");
    response.set(http::field::content_disposition,
                 "attachment; filename=\"" + download->fileName + "\"");
    response.set(http::field::cache_control, "no-store");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Content-Type-Options", "nosniff");
    if (request.method() == http::verb::get) {
      response.body() = {download->body.data(), download->body.size()};
    }
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    if (request.method() == http::verb::head) response.content_length(download->body.size());
    respond(std::move(response), std::move(download));
  }

  template <typename Response>
  void respond(Response&& response, std::shared_ptr<const void> keep = nullptr) {
    auto shared = std::make_shared<std::decay_t<Response>>(std::forward<Response>(response));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared, keep = std::move(keep)](
                          beast::error_code error, std::size_t) {
                        if (error || !shared->keep_alive()) {
                          self->close();
                          return;
                        }
                        self->read();
                      });
  }

  void stopWaiting() {
    if (!std::exchange(isWaiting_, false)) return;
    server_.doneWaiting(waitingAt_);
  }

  WebServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::list<HttpConnection*>::iterator waitingAt_;  ///< where it is among those waiting
  bool isWaiting_ = false;
};

namespace {

/// Raises the soft limit of open descriptors to the hard one: the pages' sockets count
/// against it, and a low soft limit (256 on some systems) is soon reached.
void raiseOpenFileLimit() {
#ifndef _WIN32
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // An unlimited hard limit is more than the kernel allows: the soft one then stays.
  setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

}  // namespace

bool WebServer::Impl::open(std::string& error) {
  beast::error_code status;
  const net::ip::address address = net::ip::make_address(setup_.address, status);
  if (status) {
    error = "--serve-address: \"" + setup_.address + "\" is not an IP address";
    return false;
  }
  const tcp::endpoint endpoint(address, setup_.port);
  acceptor_.open(endpoint.protocol(), status);
  if (!status) acceptor_.set_option(net::socket_base::reuse_address(true), status);
  if (!status) acceptor_.bind(endpoint, status);
  if (!status) acceptor_.listen(net::socket_base::max_listen_connections, status);
  if (status) {
    error = "cannot listen on " + setup_.address + " port " + std::to_string(setup_.port) + ": " +
            status.message();
    return false;
  }
  listening_ = {address.to_string(), acceptor_.local_endpoint().port(),
                namesAnswered(address.to_string())};
  return true;
}

std::list<HttpConnection*>::iterator WebServer::Impl::waiting(HttpConnection* connection) {
  if (waiting_.size() >= kMostWaiting) waiting_.front()->close();
  return waiting_.insert(waiting_.end(), connection);
}

void WebServer::Impl::accept() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error) {
      if (!acceptor_.is_open()) return;
      // A connection that ended before it was taken is no reason to pause.
      if (error == net::error::connection_aborted) {
        accept();
        return;
      }
      // Out of descriptors (or another fault): retrying at once would spin, the connection
      // still waiting in the backlog. The oldest connection without the token gives its
      // descriptor, and accepting pauses a moment.
      if (!waiting_.empty()) waiting_.front()->close();
      acceptPause_.expires_after(kAcceptPause);
      acceptPause_.async_wait([this](beast::error_code paused) {
        if (!paused && acceptor_.is_open()) accept();
      });
      return;
    }
    // A frame or a log line is small: without this it waits for the page's ACK of the one
    // before (Nagle's algorithm against a delayed ACK), up to tens of milliseconds.
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
    connection->startWaiting();
    connection->read();
    accept();
  });
}

ConnectionId WebServer::Impl::opened(std::shared_ptr<Socket> socket) {
  const ConnectionId id = nextId_++;
  if (stopping_) {
    socket->shut();
    return id;
  }
  sockets_.emplace(id, std::move(socket));
  connections_.store(sockets_.size());
  setup_.inbox->push({Incoming::Kind::Opened, id, {}, {}});
  return id;
}

void WebServer::Impl::closed(ConnectionId id) {
  if (sockets_.erase(id) == 0) return;
  connections_.store(sockets_.size());
  setup_.inbox->push({Incoming::Kind::Closed, id, {}, {}});
}

void WebServer::Impl::send(ConnectionId to, std::string text, bool close) {
  {
    const std::lock_guard lock(outMutex_);
    outbox_.push_back({to, std::make_shared<const std::string>(std::move(text)), close});
  }
  wake();
}

void WebServer::Impl::publishFrame(std::string_view frame, WebServer::Time tickEnded) {
  {
    const std::lock_guard lock(frameMutex_);
    frame_.assign(frame);
    frameTickEnded_ = tickEnded;
    ++frameSeq_;
  }
  wake();
}

void WebServer::Impl::wake() {
  if (wakePending_.exchange(true, std::memory_order_acq_rel)) return;
  net::post(io_, WakeHandler{this});
}

void WebServer::Impl::onWake() {
  wakePending_.store(false, std::memory_order_release);
  {
    const std::lock_guard lock(outMutex_);
    handing_.swap(outbox_);
  }
  for (Outgoing& out : handing_) {
    if (out.to != 0) {
      const auto found = sockets_.find(out.to);
      if (found == sockets_.end()) continue;
      if (out.close) {
        found->second->closeSoon();
      } else {
        found->second->queue(std::move(out.text));
      }
      continue;
    }
    for (auto& [id, socket] : sockets_) socket->queue(out.text);
  }
  handing_.clear();
  for (auto& [id, socket] : sockets_) socket->pump();
}

void WebServer::Impl::stop() {
  if (!thread_.joinable()) return;
  net::post(io_, [this] {
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    acceptPause_.cancel();
    onWake();
    for (auto& [id, socket] : sockets_) socket->closeSoon();
    auto timer = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(200));
    timer->async_wait([this, timer](beast::error_code) { io_.stop(); });
  });
  thread_.join();
  sockets_.clear();
}

std::unique_ptr<WebServer> WebServer::start(Setup setup, std::string& error) {
  raiseOpenFileLimit();
  auto impl = std::make_unique<Impl>(std::move(setup));
  if (!impl->open(error)) return nullptr;
  impl->startThread();
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() { impl_->stop(); }

const Listening& WebServer::listening() const { return impl_->listening_; }

void WebServer::send(ConnectionId to, std::string text) { impl_->send(to, std::move(text), false); }

void WebServer::publishFrame(std::string_view frame, Time tickEnded) {
  impl_->publishFrame(frame, tickEnded);
}

void WebServer::setFrameSent(std::function<void(Time, Time)> observer) {
  impl_->frameSent_ = std::move(observer);
}

bool WebServer::serveDownload(ConnectionId page, std::string path, std::string fileName,
                              std::string body) {
  return impl_->serveDownload(page, {std::move(path), std::move(fileName), std::move(body)});
}

void WebServer::forgetDownload(ConnectionId page) { impl_->forgetDownload(page); }

void WebServer::close(ConnectionId connection) { impl_->send(connection, {}, true); }

std::size_t WebServer::connections() const { return impl_->connectionCount(); }

void WebServer::stop() { impl_->stop(); }

}  // namespace tolvek_sim
