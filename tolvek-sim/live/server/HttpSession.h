// A connection before it is a page's socket: its HTTP requests, each checked and answered,
// and the room of the connections that wait so, without the token.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "tolvek-sim/live/server/Net.h"
#include "tolvek-sim/live/server/Responses.h"
#include "tolvek-sim/live/server/ServerParts.h"

namespace tolvek_sim::server {

class HttpSession;

/// The connections that wait without the token, sending a request or yet to open the socket,
/// oldest first. On the I/O thread alone.
class WaitingConnections {
 public:
  /// The most that may wait: beyond, the oldest is closed, so that idle connections of another
  /// process cannot take every descriptor and keep the user's page out.
  static constexpr std::size_t kMost = 64;

  using Place = std::list<HttpSession*>::iterator;
  /// `connection` waits, newest; the oldest is closed first when kMost wait already.
  Place join(HttpSession* connection);
  /// The connection at `place` no longer waits: it closed, or opens the socket.
  void leave(Place place) { waiting_.erase(place); }
  /// Closes the oldest that waits, if any: its descriptor is wanted.
  void closeOldest();

 private:
  std::list<HttpSession*> waiting_;  ///< oldest first
};

/// Reads a connection's requests one by one, each within kMaxPageMessage bytes and a time
/// limit: GET / serves the page, the address of a download serves it once, and an upgrade at
/// /socket with the token, the page's own Origin and a Host of this machine opens the page's
/// socket. Anything else is refused with a text for a person, and the session is told of
/// what looks like another site's. On the I/O thread alone; lives while an operation holds it.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  /// Serves `socket`, with the server's `parts`.
  HttpSession(const ServerParts& parts, tcp::socket socket);
  ~HttpSession();

  /// Counts it among those waiting without the token, and reads its first request.
  void run();
  /// Closes the connection, as its end does; what is on its way ends aborted.
  void close();

 private:
  void read();
  void onRead(beast::error_code error);
  /// False, having refused `request`, when it names no host of this machine or two.
  bool namesThisMachine(const Request& request);
  /// Serves a GET or HEAD `request`: a download or the page.
  void serve(const Request& request);
  /// Opens the page's socket for the upgrade `request` when it holds the token and comes
  /// from the page's own origin; refuses it otherwise.
  void upgrade(const Request& request);
  /// Writes `answer`, then reads the next request or closes.
  void respond(Answer answer);
  void stopWaiting();

  const ServerParts& parts_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;  ///< the request being read
  WaitingConnections::Place waitingAt_;  ///< where it is among those waiting
  bool isWaiting_ = false;
};

}  // namespace tolvek_sim::server
