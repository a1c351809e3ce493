// The HTTP and WebSocket server of a live session as the session holds it: what each of its
// calls does and on which thread it may be made; its parts are in server/.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/RequestChecks.h"
#include "tolvek-sim/live/Token.h"

namespace tolvek_sim {

/// The HTTP and WebSocket server of a live session, on an I/O thread of its own (Boost.Beast
/// over Boost.Asio). GET / serves the page, which holds no data; a WebSocket at /socket opens
/// only with the token (in its Sec-WebSocket-Protocol header), the page's own Origin and a
/// Host that names this machine. Requests and messages beyond kMaxPageMessage bytes close
/// the connection. A download the session offers (the replay page) is served whole, once, at
/// its own address, which only the page that asked is told. The I/O thread only moves bytes: what
/// pages send goes to the inbox, and what the session sends goes out in order, each frame to each
/// page as the newest-wins: a page that reads slowly gets the latest frame when it can take one,
/// never a queue of them. Its other messages are bounded in bytes and in count: a page behind by
/// more is closed with the reason, and nothing it was sent is left out silently. A message to every
/// page is held once for all of them. Nothing here waits for a page.
///
/// Threads: the thread that starts the server owns it (the session's) and alone stops and
/// destroys it. send, publishFrame, close, serveDownload and forgetDownload lock for
/// themselves and may be called from any thread, as listening and connections may; what
/// they ask is done on the I/O thread, in the order asked. setFrameSent is called before
/// the first page opens; its observer runs on the I/O thread.
class WebServer {
 public:
  /// What the server needs.
  struct Setup {
    std::string address;     ///< where to listen: "127.0.0.1" unless chosen
    std::uint16_t port = 0;  ///< 0 for any free port
    const Token* token;      ///< what opens the socket; must outlive the server
    std::string page;        ///< the page's HTML
    Inbox* inbox;            ///< where what pages send goes; must outlive the server
  };

  /// Binds and starts the I/O thread; nothing, with `error` saying why, when it cannot bind.
  /// Raises the soft limit of open descriptors to the hard one first: the pages' sockets
  /// count against it.
  static std::unique_ptr<WebServer> start(Setup setup, std::string& error);
  /// Stops the I/O thread, closing every connection; on the owning thread.
  ~WebServer();

  /// Where it listens; fixed once started.
  const Listening& listening() const;
  /// Sends `text` to one page, or to every page when `to` is 0; a page that closed meanwhile
  /// is sent nothing.
  void send(ConnectionId to, std::string text);
  using Time = std::chrono::steady_clock::time_point;
  /// Makes `frame` the newest frame, which every page gets next; `tickEnded` is when the
  /// tick it shows ended. Allocates nothing once frames of its size have been published.
  void publishFrame(std::string_view frame, Time tickEnded);
  /// Called on the I/O thread each time a frame has left for a page's socket, with when its
  /// tick ended and when it left: how a benchmark measures the way a frame takes. Set
  /// before the first page opens.
  void setFrameSent(std::function<void(Time tickEnded, Time sent)> observer);
  /// The most bytes that the downloads offered and on their way hold, all pages together.
  static constexpr std::size_t kMostDownloadBytes = 64 << 20;
  /// Serves `body` as the download `fileName` (HTML) of page `page` to GET `path`, once: a
  /// page fetches a replay of any length there. It replaces what that page was offered
  /// before; each other page keeps its own until it fetches it or closes
  /// (forgetDownload). False, offering nothing, when the downloads would hold more than
  /// kMostDownloadBytes. `path` holds a fresh token, so that only the page told it can
  /// fetch it.
  bool serveDownload(ConnectionId page, std::string path, std::string fileName, std::string body);
  /// Forgets the download offered to `page`, which closed.
  void forgetDownload(ConnectionId page);
  /// Closes a page's connection once what it was sent before has gone.
  void close(ConnectionId connection);
  /// The pages connected.
  std::size_t connections() const;
  /// Sends what is queued, closes every connection and stops, within a fifth of a second; on
  /// the owning thread, and once stopped the server sends nothing more.
  void stop();

  class Impl;

 private:
  explicit WebServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvek_sim
