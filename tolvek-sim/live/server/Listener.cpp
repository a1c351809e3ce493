// The listening socket: its address checked and bound, each connection accepted with Nagle's
// algorithm off, and a pause instead of a spin when descriptors run out.
#include "tolvek-sim/live/server/Listener.h"

#include <chrono>
#include <memory>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "tolvek-sim/live/MachineNames.h"
#include "tolvek-sim/live/server/HttpSession.h"

namespace tolvek_sim::server {

namespace {

/// How long accepting pauses when no descriptor is left, rather than retrying at once.
constexpr std::chrono::milliseconds kAcceptPause{50};

}  // namespace

void raiseOpenFileLimit() {
#ifndef _WIN32
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // An unlimited hard limit is more than the kernel allows: the soft one then stays.
  setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

Listener::Listener(net::io_context& io, const ServerParts& parts)
    : parts_(parts), acceptor_(io), pause_(io) {}

std::optional<Listening> Listener::open(const std::string& address, std::uint16_t port,
                                        std::string& error) {
  beast::error_code status;
  const net::ip::address ip = net::ip::make_address(address, status);
  if (status) {
    error = "--serve-address: \"" + address + "\" is not an IP address";
    return std::nullopt;
  }
  const tcp::endpoint endpoint(ip, port);
  acceptor_.open(endpoint.protocol(), status);
  if (!status) acceptor_.set_option(net::socket_base::reuse_address(true), status);
  if (!status) acceptor_.bind(endpoint, status);
  if (!status) acceptor_.listen(net::socket_base::max_listen_connections, status);
  if (status) {
    error =
        "cannot listen on " + address + " port " + std::to_string(port) + ": " + status.message();
    return std::nullopt;
  }
  return Listening{ip.to_string(), acceptor_.local_endpoint().port(),
                   namesAnswered(ip.to_string())};
}

void Listener::accept() {
  acceptor_.async_accept(
      [this](beast::error_code error, tcp::socket socket) { onAccept(error, std::move(socket)); });
}

void Listener::close() {
  beast::error_code ignored;
  acceptor_.close(ignored);
  pause_.cancel();
}

void Listener::onAccept(beast::error_code error, tcp::socket socket) {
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
    parts_.waiting.closeOldest();
    pause_.expires_after(kAcceptPause);
    pause_.async_wait([this](beast::error_code paused) {
      if (!paused && acceptor_.is_open()) accept();
    });
    return;
  }
  // A frame or a log line is small: without this it waits for the page's ACK of the one
  // before (Nagle's algorithm against a delayed ACK), up to tens of milliseconds.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<HttpSession>(parts_, std::move(socket))->run();
  accept();
}

}  // namespace tolvek_sim::server
