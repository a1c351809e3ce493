// tolvek-sim --serve's way from a tick to a page, measured for SECONDS (default 60) with the
// real plug-in and one page reading over the loopback as a browser does: the time from a
// tick's end to its frame leaving the session's socket and to the page receiving it, and from
// a line the page sends to the page receiving its log line (each a median and 99th
// percentile), the ticks per second kept against the game's 120, and the allocations per
// frame once running.
//   tolvek_serve_bench [SECONDS]
//
// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "bench/AllocationCounter.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/live/LiveSession.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/Simulator.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

/// What the page saw: when each frame came, and how long each of its lines took to come
/// back on the log.
struct PageSeen {
  std::vector<Clock::time_point> framesReceived;
  std::vector<double> lineMicros;
  std::uint64_t allocations = 0;  ///< its own allocations after `steadyFrom`
};

/// A page that reads every message until the session closes it, as a browser's does: counts
/// the frames and notes when each came, and sends a line each tenth of a second (one at a
/// time), timing it until the log echoes it.
void readPage(std::uint16_t port, const std::string& token, std::atomic<std::int64_t>& frames,
              Clock::time_point steadyFrom, PageSeen& seen) {
  net::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  beast::get_lowest_layer(ws).connect({net::ip::make_address("127.0.0.1"), port});
  // As a browser's socket: a line goes out at once.
  beast::get_lowest_layer(ws).socket().set_option(net::ip::tcp::no_delay(true));
  const std::string host = "127.0.0.1:" + std::to_string(port);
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
      const Clock::time_point now = Clock::now();
      if (error) {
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
      buffer.clear();
      read();
    });
  };
  read();
  sendLine();
  io.run();
  seen.allocations = bench::threadAllocationCount() - atSteady;
}

/// Runs the session's lines and ticks on this thread until `until`, when a Ctrl-C of its own
/// returns it, as it returns to the prompt.
void runUntil(tolvek_sim::Simulator& simulator, tolvek_sim::LiveSession& live,
              Clock::time_point until) {
  std::thread stopper([until] {
    std::this_thread::sleep_until(until);
    tolvek_sim::wakeForStop(SIGINT);
  });
  simulator.run(live);
  stopper.join();
  tolvek_sim::forgetStops();
}

double percentile(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::stod(argv[1]) : 60;
  tolvek_sim::installStopHandlers();
  std::ostringstream sink;
  tolvek_sim::Simulator simulator(sink);
  if (!simulator.load(testhost::executableDirectory() / "tolvekPlugin")) {
    std::fprintf(stderr, "serve bench: the plug-in did not load: %s\n", sink.str().c_str());
    return 1;
  }
  // A moving box, whose news the log tells once: every frame has the plug-in's lines.
  for (const char* line :
       {"tolvek_place", "tolvek_moving 1", "tolvek_x_speed 4", "tolvek_x_moving_distance 300"}) {
    simulator.runLine(line, 0);
  }
  std::string error;
  std::unique_ptr<tolvek_sim::LiveSession> live =
      tolvek_sim::LiveSession::start(simulator, {}, error);
  if (!live) {
    std::fprintf(stderr, "serve bench: %s\n", error.c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  const Clock::time_point steady = start + std::chrono::seconds(5);
  std::mutex mutex;
  std::vector<double> latencies;
  std::vector<Clock::time_point> tickEnds;  ///< of each frame written, in order
  latencies.reserve(static_cast<std::size_t>(seconds * 130));
  tickEnds.reserve(latencies.capacity());
  // The allocations of the I/O thread after the first 5 s, counted on it.
  std::uint64_t ioAtSteady = 0;
  std::uint64_t ioAtEnd = 0;
  live->server().setFrameSent([&](Clock::time_point ended, Clock::time_point sent) {
    const std::lock_guard lock(mutex);
    if (sent < steady) ioAtSteady = bench::threadAllocationCount();
    ioAtEnd = bench::threadAllocationCount();
    if (latencies.size() < latencies.capacity()) {
      latencies.push_back(std::chrono::duration<double, std::micro>(sent - ended).count());
      tickEnds.push_back(ended);
    }
  });
  std::atomic<std::int64_t> frames{0};
  PageSeen seen;
  std::thread page(
      [&] { readPage(live->listening().port, live->token().text(), frames, steady, seen); });
  const std::int64_t startTicks = simulator.ticks();
  runUntil(simulator, *live, steady);
  const std::uint64_t sessionAtSteady = bench::threadAllocationCount();
  const std::int64_t framesAtSteady = frames.load();
  runUntil(
      simulator, *live,
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const std::uint64_t sessionAllocations = bench::threadAllocationCount() - sessionAtSteady;
  const std::int64_t steadyFrames = frames.load() - framesAtSteady;
  const std::int64_t ticks = simulator.ticks() - startTicks;
  live->end();
  page.join();
  std::vector<double> all;
  std::vector<double> received;
  {
    const std::lock_guard lock(mutex);
    all = latencies;
    // One page reads: the frames written to it come in the order they were written.
    for (std::size_t i = 0; i < tickEnds.size() && i < seen.framesReceived.size(); ++i) {
      received.push_back(
          std::chrono::duration<double, std::micro>(seen.framesReceived[i] - tickEnds[i]).count());
    }
  }
  const double median = percentile(all, 0.5);
  const double p99 = percentile(all, 0.99);
  std::printf(
      "serve: %.1f s, %lld ticks, %.2f ticks/s (the game's 120: %+.3f %%), %lld frames read\n",
      elapsed, static_cast<long long>(ticks), ticks / elapsed, (ticks / elapsed / 120 - 1) * 100,
      static_cast<long long>(frames.load()));
  std::printf(
      "serve: tick end to frame on the socket: median %.1f us, 99th percentile %.1f us, "
      "over %zu frames\n",
      median, p99, all.size());
  std::printf(
      "serve: tick end to frame received by the page: median %.1f us, 99th percentile %.1f us, "
      "over %zu frames\n",
      percentile(received, 0.5), percentile(received, 0.99), received.size());
  std::printf(
      "serve: page's line sent to its log line received: median %.1f us, 99th percentile %.1f "
      "us, over %zu lines\n",
      percentile(seen.lineMicros, 0.5), percentile(seen.lineMicros, 0.99), seen.lineMicros.size());
  const auto perFrame = [&](std::uint64_t count) {
    return steadyFrames > 0 ? static_cast<double>(count) / static_cast<double>(steadyFrames) : 0.0;
  };
  std::printf(
      "serve: allocations per frame after the first 5 s: %.3f on the session's thread, "
      "%.3f on the I/O thread, %.3f on the page's\n",
      perFrame(sessionAllocations), perFrame(ioAtEnd - ioAtSteady), perFrame(seen.allocations));
  return 0;
}
