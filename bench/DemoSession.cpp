// The demo's session set up: the plug-in loaded, then each line of the demo run but its ticks.
#include "bench/DemoSession.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/Demo.h"
#include "tolvek-sim/session/Simulator.h"

namespace bench {

DemoSession::DemoSession(bool traced) : simulator_(std::make_unique<tolvek_sim::Simulator>(log_)) {
  if (traced) {
    traceFile_.open("/dev/null", std::ios::binary);
    trace_.emplace(traceFile_);
    simulator_->setTrace(&*trace_);
  }
  if (!simulator_->load(testhost::executableDirectory() / "tolvekPlugin")) {
    throw std::runtime_error("cannot load the plug-in");
  }
  std::istringstream demo(tolvek_sim::kDemoScript);
  for (std::string line; std::getline(demo, line);) {
    // sim_print would draw a frame, the box placed since the last: frames come of ticks alone.
    if (!line.starts_with("sim_tick") && !line.starts_with("sim_print")) runLine(line);
  }
}

DemoSession::~DemoSession() = default;

void DemoSession::tick(std::int64_t count) { simulator_->runTicks(count); }

const tolvek_sim::SessionParts& DemoSession::parts() const { return *simulator_; }

void DemoSession::runLine(std::string_view line) { simulator_->runLine(line, ++lineNumber_); }

}  // namespace bench
