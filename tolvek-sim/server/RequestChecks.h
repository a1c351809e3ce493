#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// Where a served session listens, as the checks of its requests need it.
struct Listening {
  std::string address;  ///< the address bound: "127.0.0.1" unless --serve-address chose one
  std::uint16_t port;   ///< the port bound
};

/// True when a request's Host header names the session as a browser on this machine reaches
/// it: 127.0.0.1, localhost or [::1] with the port bound, or the address bound with it. Any
/// other name (one a DNS rebinding points here) is refused.
bool hostAllowed(std::string_view host, const Listening& listening);

/// True when a WebSocket's Origin header is the page's own: http:// and a Host that
/// hostAllowed takes.
bool originAllowed(std::string_view origin, const Listening& listening);

/// The WebSocket subprotocol the page offers beside the token, and the server answers with.
inline constexpr std::string_view kSubprotocol = "tolvek";
/// What starts the subprotocol that carries the token: "token-" and its 32 digits.
inline constexpr std::string_view kTokenPrefix = "token-";

/// The token a Sec-WebSocket-Protocol header offers (its list holds kSubprotocol and
/// "token-DIGITS"); nothing when it offers none, or not kSubprotocol.
std::optional<std::string_view> offeredToken(std::string_view protocols);

}  // namespace tolvek_sim
