// tolvek-sim --serve's way from a tick to a page, measured for SECONDS (default 60) with the
// real plug-in and one page reading over the loopback as a browser does: the time from a
// tick's end to its frame leaving the session's socket and to the page receiving it, and from
// a line the page sends to the page receiving its log line (each a median and 99th
// percentile), the ticks per second kept against the game's 120, and the allocations per
// frame once running.
//   tolvek_serve_bench [SECONDS]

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

#include "bench/AllocationCounter.h"
#include "bench/BenchPage.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/live/LiveSession.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/Simulator.h"

namespace {

using bench::Clock;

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
  bench::PageSeen seen;
  std::thread page(
      [&] { bench::readPage(live->listening().port, live->token().text(), frames, steady, seen); });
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
