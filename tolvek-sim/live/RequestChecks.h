// The checks of a served session's requests: the Host, the Origin and the token they must give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek_sim {

/// Where a served session listens, as the checks of its requests need it.
struct Listening {
  std::string address;             ///< the address bound: "127.0.0.1" unless chosen
  std::uint16_t port;              ///< the port bound
  std::vector<std::string> names;  ///< what a Host header may name before the port
};

/// True when a request's Host header is one of the names answered with the port bound
/// (letters in either case). Any other name (one a DNS rebinding points here) is refused.
bool hostAllowed(std::string_view host, const Listening& listening);

/// The names answered with the port, for a person: "127.0.0.1:8080, localhost:8080 or
/// [::1]:8080".
std::string answeredAt(const Listening& listening);

/// True when a WebSocket's Origin header is the page's own: http:// and a Host that
/// hostAllowed takes.
bool originAllowed(std::string_view origin, const Listening& listening);

/// The WebSocket subprotocol the page offers beside the token, and the server answers with.
inline constexpr std::string_view kSubprotocol = "tolvek";
/// What starts the subprotocol that carries the token: "token-" and its 32 digits.
inline constexpr std::string_view kTokenPrefix = "token-";

/// The token a Sec-WebSocket-Protocol header offers (its list holds kSubprotocol and
/// "token-DIGITS"); nothing when it offers none, two, or not kSubprotocol.
std::optional<std::string_view> offeredToken(std::string_view protocols);

}  // namespace tolvek_sim
