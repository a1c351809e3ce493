// The server as the session holds it: its parts made in the order they may be let go, the
// I/O thread that runs them, and its stop; each call of the session's thread handed to the
// part it is for.
#include "tolvek-sim/live/WebServer.h"

#include <chrono>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "tolvek-sim/live/server/Downloads.h"
#include "tolvek-sim/live/server/HttpSession.h"
#include "tolvek-sim/live/server/Listener.h"
#include "tolvek-sim/live/server/Outbox.h"
#include "tolvek-sim/live/server/Pages.h"
#include "tolvek-sim/live/server/ServerParts.h"

namespace tolvek_sim {

namespace net = boost::asio;

/// The server's parts, made in the order that lets each go after what holds it, and the I/O
/// thread that runs them; the session's thread reaches each part through its own calls.
class WebServer::Impl {
 public:
  /// Serves as `setup` says, once open() and startThread() have been called.
  explicit Impl(Setup setup) : setup_(std::move(setup)) {}

  /// Binds; false with `error` saying why it cannot.
  bool open(std::string& error);
  /// Starts the I/O thread, accepting.
  void startThread();
  /// Sends what is queued, closes every connection and ends the I/O thread.
  void stop();

  /// Where it listens, once open.
  const Listening& listening() const { return listening_; }
  /// What the session sends, closes and publishes.
  server::Outbox& outbox() { return outbox_; }
  /// What the session offers to download.
  server::Downloads& downloads() { return downloads_; }
  /// The pages open.
  std::size_t connections() const { return pages_.count(); }

 private:
  /// On the I/O thread: hands out what the session queued, and each page's newest frame.
  void handOut() { pages_.handOut(outbox_.takeQueued()); }

  const Setup setup_;    ///< outlives io_, whose connections read its page and token
  Listening listening_;  ///< set by open(), before any connection
  /// Before io_: the connections that io_'s last handlers hold leave it as io_ ends.
  server::WaitingConnections waiting_;
  /// Before io_, which it wakes: a wake-up still queued as io_ ends gives its memory back here.
  server::Outbox outbox_{io_, [this] { handOut(); }};
  /// What each connection reaches; before io_, as the connections that io_'s last handlers
  /// hold reach it as they leave. Of the parts it names, those made after it are reached only
  /// on the I/O thread, which starts once all are made.
  const server::ServerParts parts_{listening_, *setup_.token, setup_.page, *setup_.inbox,
                                   downloads_, waiting_,      pages_,      outbox_};
  net::io_context io_;  ///< the I/O thread's, which runs every part but the downloads' offers
  server::Downloads downloads_{kMostDownloadBytes};  ///< each download's own count outlives it
  /// After io_: the pages' sockets close before io_ ends.
  server::Pages pages_{*setup_.inbox};
  server::Listener listener_{io_, parts_};
  std::thread thread_;  ///< runs io_ from startThread() to stop()
};

bool WebServer::Impl::open(std::string& error) {
  std::optional<Listening> bound = listener_.open(setup_.address, setup_.port, error);
  if (!bound) return false;
  listening_ = std::move(*bound);
  return true;
}

void WebServer::Impl::startThread() {
  listener_.accept();
  thread_ = std::thread([this] { io_.run(); });
}

void WebServer::Impl::stop() {
  if (!thread_.joinable()) return;
  net::post(io_, [this] {
    listener_.close();
    handOut();
    pages_.closeAll();
    auto timer = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(200));
    timer->async_wait([this, timer](server::beast::error_code) { io_.stop(); });
  });
  thread_.join();
  pages_.clear();
}

std::unique_ptr<WebServer> WebServer::start(Setup setup, std::string& error) {
  server::raiseOpenFileLimit();
  auto impl = std::make_unique<Impl>(std::move(setup));
  if (!impl->open(error)) return nullptr;
  impl->startThread();
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() { impl_->stop(); }

const Listening& WebServer::listening() const { return impl_->listening(); }

void WebServer::send(ConnectionId to, std::string text) {
  impl_->outbox().send(to, std::move(text));
}

void WebServer::publishFrame(std::string_view frame, Time tickEnded) {
  impl_->outbox().publishFrame(frame, tickEnded);
}

void WebServer::setFrameSent(std::function<void(Time, Time)> observer) {
  impl_->outbox().setFrameSent(std::move(observer));
}

bool WebServer::serveDownload(ConnectionId page, std::string path, std::string fileName,
                              std::string body) {
  return impl_->downloads().offer(page, {std::move(path), std::move(fileName), std::move(body)});
}

void WebServer::forgetDownload(ConnectionId page) { impl_->downloads().forget(page); }

void WebServer::close(ConnectionId connection) { impl_->outbox().close(connection); }

std::size_t WebServer::connections() const { return impl_->connections(); }

void WebServer::stop() { impl_->stop(); }

}  // namespace tolvek_sim
