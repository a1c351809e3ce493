// The served session's process and its clients' connections on Boost.Beast, each wait bounded.
#include "tolvek-sim/live/ServedSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

// Spawns the simulator with both output streams going to a log file, then polls that file for the
// printed address, whose port and token the clients need to connect. Process state lives in
// `status_`: it stays empty until waitpid has collected the child, and the methods that signal or
// wait look at it first. The WebSocket client runs its io_context on the caller's thread and only
// inside a read, so nothing is received between calls. The raw-socket helpers bypass Beast to send
// malformed requests, hold silent connections or watch for a close.
extern char** environ;

namespace tolvek::server_test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Beast reports `upgrade_declined` when the server answers the handshake with something other than
// a protocol switch; a connection cut without an answer is therefore Other, not Declined.
Failure failureOf(const beast::error_code& error) {
  if (!error) return {};
  return {
      error == websocket::error::upgrade_declined ? Failure::Kind::Declined : Failure::Kind::Other,
      error.message()};
}

// A file that cannot be opened reads as empty, so callers may poll before it exists. Reading to
// the end of the stream, not by file size, also suits /proc, whose files report size 0.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ServedSession::ServedSession(const std::string& name, const std::vector<std::string>& moreArgs)
    : folder_(support::newTemporaryFolder("tolvek-served-" + name)) {
  const std::string program = support::simulatorProgram().string();
  const std::string log = (folder_ / "log.txt").string();
  // Port 0 leaves the choice of a free port to the session; the real one is parsed from its log
  // below.
  std::vector<std::string> args{program, "--serve", "--port", "0", "--no-timing"};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  std::vector<char*> argv;
  // `argv` points into the strings of `args`, so `args` must not grow or change from here until
  // the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the child in the order they were added: descriptor 1 must already be the
  // log when 2 is duplicated from it. Sharing one open file keeps the two streams from overwriting
  // each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  // Under AddressSanitizer freed memory is held back, up to 256 MB, before it is reused: the
  // memory a test measures is the session's own only when little is held.
  std::vector<std::string> environment;
  bool sanitizerOptions = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
    if (environment.back().starts_with("ASAN_OPTIONS=")) {
      // Of repeated sanitizer options the last one counts, so appending keeps the caller's others:
      // `ASAN_OPTIONS=detect_leaks=0` becomes `ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=1`.
      environment.back() += ":quarantine_size_mb=1";
      sanitizerOptions = true;
    }
  }
  if (!sanitizerOptions) environment.emplace_back("ASAN_OPTIONS=quarantine_size_mb=1");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int failed =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
  // A line caught half-written does not match: the port must be followed by `/#token=`, and the
  // token must have all 32 digits.
  const std::regex address(R"(open http://[0-9.]+:(\d+)/#token=([0-9a-f]{32}))");
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  while (std::chrono::steady_clock::now() < until) {
    std::smatch found;
    const std::string text = output();
    if (std::regex_search(text, found, address)) {
      port_ = static_cast<std::uint16_t>(std::stoi(found[1]));
      token_ = found[2];
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  throw std::runtime_error("the session printed no address: " + output());
}

ServedSession::~ServedSession() {
  // Once the status is collected the pid may belong to another process, so it must not be
  // signalled again. The waitpid after the kill leaves no zombie behind.
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string ServedSession::output() const { return readAll(folder_ / "log.txt"); }

// Gives 0 when there is no VmRSS line, as after the process has ended; `VmRSS: 20480 kB` gives
// 20971520.
std::size_t ServedSession::residentBytes() const {
  const std::string status = readAll("/proc/" + std::to_string(pid_) + "/status");
  std::smatch found;
  if (!std::regex_search(status, found, std::regex(R"(VmRSS:\s+(\d+) kB)"))) return 0;
  return std::stoull(found[1]) * 1024;
}

// Descriptors already open stay open, even above the limit; only new ones are refused.
void ServedSession::limitOpenFiles(int count) {
  const rlimit limit{static_cast<rlim_t>(count), static_cast<rlim_t>(count)};
  if (prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) != 0) {
    throw std::runtime_error("cannot limit the session's open files");
  }
}

// Call it before running() or terminate() has collected the process, since its stat file goes with
// it.
double ServedSession::processorSeconds() const {
  const std::string stat = readAll("/proc/" + std::to_string(pid_) + "/stat");
  // The fields after the name, which is in parentheses and may hold blanks: utime and
  // stime are the 12th and 13th of them.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // Skips the state and the ten fields after it, which leaves utime next.
  for (int i = 0; i < 11; ++i) fields >> field;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  // Both are in clock ticks: 150 user and 50 system at 100 ticks a second are 2.0 seconds.
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// With WNOHANG waitpid returns 0 while the child runs. An ended child can be collected only once,
// so its status is kept here for terminate() and the destructor.
bool ServedSession::running() {
  if (status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return !status_;
}

// If the process had already ended, no signal is sent and the kept status is decoded. Death by a
// signal is told as a shell does: SIGKILL, 9, gives 137, so it cannot pass for a clean exit of 0.
int ServedSession::terminate(int signal) {
  if (!status_) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
  }
  return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
}

// The token travels as a second subprotocol because a browser's WebSocket lets a page choose
// protocols but no other headers.
Handshake pageHandshake(const ServedSession& session) {
  return {session.host(), "http://" + session.host(), "tolvek, token-" + session.token()};
}

// `io` must stay ahead of `ws`: the stream is built on it and has to be destroyed first.
struct Client::Connection {
  explicit Connection(std::uint16_t p) : ws(io), port(p) {}
  net::io_context io;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::uint16_t port;
};

Client::Client(std::uint16_t port) : connection_(std::make_unique<Connection>(port)) {}

// Defined here, where Connection is complete, as its unique_ptr needs. Without a close() before
// it, the socket drops with no closing handshake.
Client::~Client() = default;

Failure Client::open(const Handshake& handshake) {
  auto& ws = connection_->ws;
  beast::error_code error;
  beast::get_lowest_layer(ws).expires_after(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(kPatience)));
  beast::get_lowest_layer(ws).connect(
      tcp::endpoint(net::ip::make_address("127.0.0.1"), connection_->port), error);
  if (error) return failureOf(error);
  // The stream keeps the decorator and calls it when it builds the request, so the handshake is
  // captured by value.
  ws.set_option(websocket::stream_base::decorator([handshake](websocket::request_type& request) {
    if (!handshake.origin.empty()) request.set(http::field::origin, handshake.origin);
    if (!handshake.protocols.empty()) {
      request.set(http::field::sec_websocket_protocol, handshake.protocols);
    }
    // `insert` adds a field beside one of the same name where `set` would replace it: a `Host` in
    // `more` goes out as a second Host header.
    for (const auto& [name, value] : handshake.more) request.insert(name, value);
  }));
  ws.handshake(handshake.host, "/socket", error);
  // The deadline set before the connect would otherwise carry over to the asynchronous reads and
  // end them.
  beast::get_lowest_layer(ws).expires_never();
  return failureOf(error);
}

std::optional<std::string> Client::read(Failure& failure, double seconds) {
  // The binding names Connection's members by position, so adding or reordering members there must
  // be matched here.
  auto& [io, ws, buffer, port] = *connection_;
  // Beast appends to the buffer; without this the previous message would stand before the new one.
  buffer.clear();
  bool done = false;
  beast::error_code error;
  ws.async_read(buffer, [&](beast::error_code e, std::size_t) {
    error = e;
    done = true;
  });
  // A context that ran out of work stays stopped, and would run nothing on the second read without
  // a restart.
  io.restart();
  io.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(seconds)));
  if (!done) {
    // The handler refers to `done` and `error` on this stack frame, so the cancelled read must be
    // run to its end before returning.
    beast::get_lowest_layer(ws).cancel();
    io.restart();
    io.run();
    failure = failureOf(net::error::timed_out);
    return std::nullopt;
  }
  failure = failureOf(error);
  if (error) return std::nullopt;
  return beast::buffers_to_string(buffer.data());
}

// The match needs `type` to be the message's first key, and the closing quote keeps `set` from
// matching `setting`. Each read may take the full `seconds`, so one begun just before the deadline
// can nearly double the wait.
std::optional<std::string> Client::readType(const std::string& type, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string start = "{\"type\":\"" + type + "\"";
  while (std::chrono::steady_clock::now() < until) {
    Failure error;
    std::optional<std::string> message = read(error, seconds);
    if (!message) return std::nullopt;
    if (message->starts_with(start)) return message;
  }
  return std::nullopt;
}

// Unlike open() and read(), this throws when the write fails. The binary flag stays on the stream,
// hence it is set for each message.
void Client::send(const std::string& text, bool binary) {
  connection_->ws.binary(binary);
  connection_->ws.write(net::buffer(text));
}

void Client::close() { connection_->ws.close(websocket::close_code::normal); }

// Call it after open(): the option needs an open socket, and throws without one.
void Client::setReceiveBuffer(int bytes) {
  beast::get_lowest_layer(connection_->ws)
      .socket()
      .set_option(net::socket_base::receive_buffer_size(bytes));
}

// A silence of kPatience ends the loop too, and then also gives 0 and an empty reason, as no close
// frame came.
std::pair<int, std::string> Client::readToClose() {
  Failure failure;
  while (read(failure)) {
  }
  const websocket::close_reason& reason = connection_->ws.reason();
  return {static_cast<int>(reason.code), std::string(reason.reason.c_str())};
}

std::int64_t tickOf(const std::string& frame) {
  const std::size_t at = frame.find("\"tick\":");
  // 7 is the length of `"tick":`, and stoll stops at the first character after the digits:
  // `"tick":1200,` gives 1200. No tick gives -1, below any real one.
  return at == std::string::npos ? -1 : std::stoll(frame.substr(at + 7));
}

IdleConnections::IdleConnections(std::uint16_t port, int count) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < count; ++i) {
    // SOCK_CLOEXEC keeps these sockets out of processes spawned later, which would otherwise hold
    // them open after this object closes them.
    const int one = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (one < 0) throw std::runtime_error("cannot open a socket");
    sockets_.push_back(one);
    // The kernel completes the connection from the listening backlog, taken or not.
    if (connect(one, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect idle connection " + std::to_string(i));
    }
  }
}

IdleConnections::~IdleConnections() {
  for (const int one : sockets_) ::close(one);
}

WaitingConnection::WaitingConnection(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0 ||
      connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

WaitingConnection::~WaitingConnection() { ::close(socket_); }

bool WaitingConnection::answered(const std::string& request) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE that
  // would end the test program.
  if (::send(socket_, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return false;
  }
  std::string response;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  while (response.find("\r\n\r\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{socket_, POLLIN, 0};
    // The time left is checked first because poll takes a negative timeout as forever.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char byte = 0;
    // A byte at a time: nothing after the headers is taken, should a body follow.
    if (::recv(socket_, &byte, 1, 0) != 1) return false;
    response += byte;
  }
  return true;
}

// Bytes still queued are read and dropped until the close behind them shows. With `seconds` 0 the
// timeout is clamped to 0, so it only looks at what has already arrived.
bool WaitingConnection::closedBySession(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{socket_, POLLIN | POLLRDHUP, 0};
    if (poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
      return false;
    }
    char byte = 0;
    const ssize_t got = ::recv(socket_, &byte, 1, MSG_DONTWAIT);
    // A return of 0 is an orderly close, and an error such as a reset counts as closed too; EAGAIN
    // and EINTR only mean looking again.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
}

// A failed connect throws, but a later error just ends the exchange: the end of the stream is the
// usual one, and whatever came before it is returned.
std::string rawExchange(std::uint16_t port, const std::string& bytes, double seconds) {
  net::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  stream.expires_after(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(seconds)));
  beast::error_code error;
  net::write(stream, net::buffer(bytes), error);
  std::string reply;
  char chunk[4096];
  while (!error) {
    const std::size_t count = stream.read_some(net::buffer(chunk), error);
    reply.append(chunk, count);
  }
  return reply;
}

}  // namespace tolvek::server_test
