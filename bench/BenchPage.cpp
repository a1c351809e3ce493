// The serve benchmark's page: Beast's WebSocket client, reading and timing as a browser does.
// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include "bench/BenchPage.h"

#include <functional>
#include <optional>
#include <string_view>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "bench/AllocationCounter.h"

namespace bench {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

}  // namespace

// Connects and shakes hands synchronously, then runs two callback chains on one io_context: a read
// that starts the next read, and a timer that rearms itself and sends a line when none is pending.
// Both run on the calling thread inside io.run(), so the locals they share need no lock, and they
// outlive the callbacks. A read error ends both chains, after which run() returns and the
// allocation difference is stored.
void readPage(std::uint16_t port, const std::string& token, std::atomic<std::int64_t>& frames,
              Clock::time_point steadyFrom, PageSeen& seen) {
  net::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  beast::get_lowest_layer(ws).connect({net::ip::make_address("127.0.0.1"), port});
  // As a browser's socket: a line goes out at once.
  beast::get_lowest_layer(ws).socket().set_option(net::ip::tcp::no_delay(true));
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // Must be set before the handshake, whose request it fills in.
  ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
    request.set(beast::http::field::origin, "http://" + host);
    request.set(beast::http::field::sec_websocket_protocol, "tolvek, token-" + token);
  }));
  ws.handshake(host, "/socket");
  seen.framesReceived.reserve(1 << 16);
  seen.lineMicros.reserve(1 << 12);
  beast::flat_buffer buffer;
  std::uint64_t atSteady = 0;
  bool steady = false;
  constexpr std::string_view kFrame = "{\"type\":\"frame\"";
  constexpr std::string_view kLog = "{\"type\":\"log\"";
  // The line sent is the setting's own value: the box moves on as it did.
  const std::string line = R"({"type":"line","text":"tolvek_x_speed 4"})";
  const std::string echo = "> tolvek_x_speed 4";
  std::optional<Clock::time_point> lineSent;
  bool writing = false;
  net::steady_timer every(io);
  std::function<void()> sendLine = [&] {
    every.expires_after(std::chrono::milliseconds(100));
    every.async_wait([&](beast::error_code error) {
      if (error) return;
      // A line waits for both its echo and its write's completion, since the stream allows one
      // write at a time. Sent at 100 ms and echoed at 350, it skips the turns at 200 and 300; the
      // next goes out at about 400.
      if (!lineSent && !writing) {
        writing = true;
        lineSent = Clock::now();
        ws.async_write(net::buffer(line), [&](beast::error_code, std::size_t) { writing = false; });
      }
      sendLine();
    });
  };
  std::function<void()> read = [&] {
    ws.async_read(buffer, [&](beast::error_code error, std::size_t) {
      // Taken first, so that the handling below does not add to the times.
      const Clock::time_point now = Clock::now();
      if (error) {
        // The aborted wait returns without rearming, which leaves run() no work.
        every.cancel();
        return;
      }
      if (!steady && now >= steadyFrom) {
        steady = true;
        atSteady = bench::threadAllocationCount();
      }
      const std::string_view text(static_cast<const char*>(buffer.data().data()), buffer.size());
      if (text.starts_with(kFrame)) {
        ++frames;
        // Past the reserved capacity times are dropped, so the vector never reallocates during the
        // measurement; `frames` still counts.
        if (seen.framesReceived.size() < seen.framesReceived.capacity()) {
          seen.framesReceived.push_back(now);
        }
      } else if (lineSent && text.starts_with(kLog) && text.find(echo) != std::string_view::npos) {
        if (seen.lineMicros.size() < seen.lineMicros.capacity()) {
          seen.lineMicros.push_back(
              std::chrono::duration<double, std::micro>(now - *lineSent).count());
        }
        lineSent.reset();
      }
      // Comes after the last use of `text`, which views this buffer; the storage is kept for the
      // next message.
      buffer.clear();
      read();
    });
  };
  read();
  sendLine();
  io.run();
  seen.allocations = bench::threadAllocationCount() - atSteady;
}

}  // namespace bench
