// This machine's names found: its host name and every interface's address, loopback told apart.
#include "tolvek-sim/live/MachineNames.h"

#include <algorithm>
#include <array>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

bool isLoopback(const std::string& address) {
  return address.starts_with("127.") || address == "::1";
}

bool isAnyAddress(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

/// The text of an IPv4 or IPv6 socket address, without an IPv6 zone; empty for another kind.
std::string addressText(const sockaddr* address) {
  // The IPv6 length holds the longest text of either kind with its closing zero.
  std::array<char, INET6_ADDRSTRLEN> text{};
  // An interface may have no address at all.
  if (address == nullptr) return {};
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size()) == nullptr) return {};
  } else if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size()) == nullptr) return {};
  } else {
    return {};
  }
  return text.data();
}

std::string hostName() {
  std::array<char, 256> name{};
  // The last byte is kept out of the call and stays zero, so the text ends even if the name was
  // cut.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

/// Every address of this machine's interfaces.
std::vector<std::string> ownAddresses() {
  std::vector<std::string> addresses;
#ifdef _WIN32
  // Windows has no getifaddrs: the addresses its host name resolves to are its own.
  addrinfo* found = nullptr;
  const std::string name = hostName();
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, nullptr, &found) != 0) return addresses;
  for (const addrinfo* one = found; one != nullptr; one = one->ai_next) {
    addresses.push_back(addressText(one->ai_addr));
  }
  freeaddrinfo(found);
#else
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* one = interfaces; one != nullptr; one = one->ifa_next) {
    addresses.push_back(addressText(one->ifa_addr));
  }
  freeifaddrs(interfaces);
#endif
  return addresses;
}

}  // namespace

std::string hostForm(const std::string& address) {
  // A colon marks an IPv6 address, whose brackets keep it apart from a port: ::1 becomes [::1].
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

std::vector<std::string> namesAnswered(const std::string& address) {
  std::vector<std::string> names{"127.0.0.1", "localhost", "[::1]"};
  const auto add = [&names](const std::string& name) {
    // Skips the empty texts of failed lookups and other address kinds, and repeats.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  };
  add(hostForm(address));
  if (isLoopback(address)) return names;
  if (isAnyAddress(address)) {
    for (const std::string& own : ownAddresses()) add(hostForm(own));
  }
  add(hostName());
  return names;
}

}  // namespace tolvek_sim
