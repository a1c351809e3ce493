// A page of the serve benchmark: a WebSocket client that reads a served session's messages
// as a browser does, and times the lines it sends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

/// What the page saw: when each frame came, and how long each of its lines took to come
/// back on the log.
struct PageSeen {
  std::vector<Clock::time_point> framesReceived;
  std::vector<double> lineMicros;
  std::uint64_t allocations = 0;  ///< its own allocations after `steadyFrom`
};

/// A page that reads every message of the session served on 127.0.0.1:`port` with `token`
/// until the session closes it, as a browser's does: counts the frames in `frames` and notes
/// in `seen` when each came, and sends a line each tenth of a second (one at a time), timing
/// it until the log echoes it; its allocations are counted from `steadyFrom`. Runs on a
/// thread of its own.
void readPage(std::uint16_t port, const std::string& token, std::atomic<std::int64_t>& frames,
              Clock::time_point steadyFrom, PageSeen& seen);

}  // namespace bench
