// tolvek-sim --serve run as a process of its own for a test, and the clients that talk to it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvek::server_test {

/// How long a connect or a read waits at most, in seconds: long enough for a loaded
/// two-core machine under the sanitizers. A wait that is met returns at once.
constexpr double kPatience = 30;

/// tolvek-sim --serve run as a process of its own on a port of its own, in a folder of its
/// own; killed when the object goes, however the test ended.
class ServedSession {
 public:
  /// Starts it, with `moreArgs` after its own, and waits for the address it prints.
  explicit ServedSession(const std::string& name, const std::vector<std::string>& moreArgs = {});
  ~ServedSession();
  ServedSession(const ServedSession&) = delete;
  ServedSession& operator=(const ServedSession&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  /// "127.0.0.1:PORT"
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  /// What it printed so far.
  std::string output() const;
  /// Sets its soft and hard limits of open descriptors to `count`, as a system with a low
  /// limit would.
  void limitOpenFiles(int count);
  /// The processor time it used so far, user and system, in seconds.
  double processorSeconds() const;
  /// Its resident memory, in bytes.
  std::size_t residentBytes() const;
  /// True while it runs.
  bool running();
  /// Ends it with `signal` and waits: its exit status.
  int terminate(int signal = SIGTERM);

 private:
  std::filesystem::path folder_;
  int pid_ = -1;
  std::optional<int> status_;
  std::uint16_t port_ = 0;
  std::string token_;
};

/// How a client opens the socket.
struct Handshake {
  std::string host;       ///< the Host header
  std::string origin;     ///< the Origin header; empty sends none
  std::string protocols;  ///< Sec-WebSocket-Protocol; empty sends none
  std::vector<std::pair<std::string, std::string>> more =
      {};  ///< headers sent besides, as they are
};

/// The handshake a page of `session` makes, with its token.
Handshake pageHandshake(const ServedSession& session);

/// What ended an exchange with the session, if anything did.
struct Failure {
  enum class Kind { None, Declined, Other };
  Kind kind = Kind::None;  ///< Declined: the session answered the handshake with a refusal
  std::string message;     ///< what went wrong, for a test's output
  explicit operator bool() const { return kind != Kind::None; }
};

/// A WebSocket client of the session, reading on demand. Its connection (Boost.Beast) is
/// its source's alone, so that the tests that use it compile without Beast.
class Client {
 public:
  explicit Client(std::uint16_t port);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Opens the socket; what failed, when the session refused it.
  Failure open(const Handshake& handshake);
  /// The next message, or nothing with `error` saying what ended the connection; waits at
  /// most `seconds`.
  std::optional<std::string> read(Failure& error, double seconds = kPatience);
  /// The next message whose type is `type`, skipping others.
  std::optional<std::string> readType(const std::string& type, double seconds = kPatience);
  void send(const std::string& text, bool binary = false);
  /// Closes the socket as a page leaving does.
  void close();
  /// Makes the socket's receive buffer `bytes` long, so that a client that never reads
  /// backs the session's writes up soon.
  void setReceiveBuffer(int bytes);
  /// Reads until the connection ends: the close's code and reason, when the session closed
  /// it with them (0 and empty when it was cut).
  std::pair<int, std::string> readToClose();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

/// The tick of a frame message.
std::int64_t tickOf(const std::string& frame);

/// Connections to the session's port that send nothing, as another process may hold them;
/// closed when the object goes.
class IdleConnections {
 public:
  IdleConnections(std::uint16_t port, int count);
  ~IdleConnections();
  IdleConnections(const IdleConnections&) = delete;
  IdleConnections& operator=(const IdleConnections&) = delete;

 private:
  std::vector<int> sockets_;
};

/// A connection to the session's port that has not shown the token, as a page's before it
/// opens the socket; closed when the object goes.
class WaitingConnection {
 public:
  explicit WaitingConnection(std::uint16_t port);
  ~WaitingConnection();
  WaitingConnection(const WaitingConnection&) = delete;
  WaitingConnection& operator=(const WaitingConnection&) = delete;

  /// Sends `request` and reads its response's headers: true once they came, the session
  /// having taken the connection.
  bool answered(const std::string& request);
  /// Waits at most `seconds` for the session to close the connection: true once it did.
  bool closedBySession(double seconds);

 private:
  int socket_ = -1;
};

/// Sends `bytes` to the session's port as they are and reads what comes back until the
/// connection closes or `seconds` pass.
std::string rawExchange(std::uint16_t port, const std::string& bytes, double seconds = kPatience);

}  // namespace tolvek::server_test
