// A request's Host, Origin and offered token compared, letters in either case where names allow.
#include "tolvek-sim/live/RequestChecks.h"

namespace tolvek_sim {

namespace {

/// `text` without blanks at either end.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Needed for empty or blank text: substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds the ASCII letters only, whatever the locale: 'A' is 65 and becomes 97, 'a'.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool hostAllowed(std::string_view host, const Listening& listening) {
  // The last colon, since an IPv6 name holds colons of its own: "[::1]:8080" splits into "[::1]"
  // and "8080". The port is compared as text, so "08080" does not match 8080.
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(listening.port)) {
    return false;
  }
  const std::string_view name = host.substr(0, colon);
  for (const std::string& one : listening.names) {
    if (equalIgnoringCase(name, one)) return true;
  }
  return false;
}

std::string answeredAt(const Listening& listening) {
  std::string text;
  const std::string port = ":" + std::to_string(listening.port);
  for (std::size_t i = 0; i < listening.names.size(); ++i) {
    // Three names are joined by ", " and then " or "; two by " or " alone.
    if (i > 0) text += i + 1 == listening.names.size() ? " or " : ", ";
    text += listening.names[i] + port;
  }
  return text;
}

bool originAllowed(std::string_view origin, const Listening& listening) {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() <= kScheme.size() ||
      !equalIgnoringCase(origin.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  // The whole rest must be a name and the port, so an origin with a path after the port is
  // refused.
  return hostAllowed(origin.substr(kScheme.size()), listening);
}

// The view returned points into `protocols`, whose text must outlive it. The order of the list
// does not matter: "token-12, tolvek" and "tolvek,token-12" both give "12".
std::optional<std::string_view> offeredToken(std::string_view protocols) {
  std::optional<std::string_view> token;
  bool ours = false;
  while (!protocols.empty()) {
    const std::size_t comma = protocols.find(',');
    const std::string_view one = trimmed(protocols.substr(0, comma));
    if (one == kSubprotocol) ours = true;
    if (one.starts_with(kTokenPrefix)) {
      // Two tokens leave it unclear which one opens the socket: neither does.
      if (token) return std::nullopt;
      token = one.substr(kTokenPrefix.size());
    }
    // The last entry has no comma after it; substr has already taken all that was left.
    if (comma == std::string_view::npos) break;
    protocols.remove_prefix(comma + 1);
  }
  return ours ? token : std::nullopt;
}

}  // namespace tolvek_sim
