// The server's listening socket: bound before the I/O thread starts, then accepting each
// connection as an HttpSession, pausing when no descriptor is left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "tolvek-sim/live/RequestChecks.h"
#include "tolvek-sim/live/server/Net.h"
#include "tolvek-sim/live/server/ServerParts.h"

namespace tolvek_sim::server {

/// Raises the soft limit of open descriptors to the hard one: the pages' sockets count
/// against it, and a low soft limit (256 on some systems) is soon reached.
void raiseOpenFileLimit();

/// open() on the thread that starts the server, before the I/O thread runs; the rest on the I/O
/// thread.
class Listener {
 public:
  /// Listens on `io`, handing each connection the server's `parts`, which outlive it.
  Listener(net::io_context& io, const ServerParts& parts);

  /// Binds and listens at `address` and `port` (0 for any free one): where it listens, or
  /// nothing with `error` saying why.
  std::optional<Listening> open(const std::string& address, std::uint16_t port, std::string& error);
  /// Accepts connections until close().
  void accept();
  /// Stops accepting.
  void close();

 private:
  void onAccept(beast::error_code error, tcp::socket socket);

  const ServerParts& parts_;
  tcp::acceptor acceptor_;
  net::steady_timer pause_;  ///< the pause of accepting when no descriptor is left
};

}  // namespace tolvek_sim::server
