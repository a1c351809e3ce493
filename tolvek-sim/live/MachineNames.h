// The names by which a browser may reach a served session, any other one refused.
#pragma once

#include <string>
#include <vector>

namespace tolvek_sim {

/// The names, as a Host header writes them without the port, by which a browser reaches a
/// session bound to `address`: 127.0.0.1, localhost and [::1] always, and the address
/// itself (as the address printed names it); beyond the loopback, also this machine's host
/// name, and every interface's address when `address` is 0.0.0.0 or ::. Any other name is one a DNS
/// rebinding may point here, and is refused.
std::vector<std::string> namesAnswered(const std::string& address);

/// The address as a Host header writes it: an IPv6 address in brackets.
std::string hostForm(const std::string& address);

}  // namespace tolvek_sim
