#include "bench/DemoSession.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/Demo.h"

namespace bench {

DemoSession::DemoSession(bool traced) {
  if (traced) {
    traceFile_.open("/dev/null", std::ios::binary);
    trace_.emplace(traceFile_);
    simulator_.setTrace(&*trace_);
  }
  if (!simulator_.load(testhost::executableDirectory() / "tolvekPlugin")) {
    throw std::runtime_error("cannot load the plug-in");
  }
  std::istringstream demo(tolvek_sim::kDemoScript);
  for (std::string line; std::getline(demo, line);) {
    if (!line.starts_with("sim_tick")) runLine(line);
  }
}

void DemoSession::runLine(std::string_view line) { simulator_.runLine(line, ++lineNumber_); }

}  // namespace bench
