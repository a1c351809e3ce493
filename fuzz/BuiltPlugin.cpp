// The built plug-in found beside the fuzz executable, and kept open for the whole process.
#include "fuzz/BuiltPlugin.h"

#include <optional>
#include <sstream>
#include <string>

#include "fuzz/Check.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::fuzz {

std::filesystem::path builtPlugin() {
  return testhost::executableDirectory() / testhost::pluginFileName("tolvekPlugin");
}

void pinBuiltPlugin() {
  std::string error;
  static const std::optional<testhost::DynamicLibrary> pinned =
      testhost::DynamicLibrary::open(builtPlugin(), error);
  check(pinned.has_value(), "cannot open " + builtPlugin().string() + ": " + error);
}

void loadBuiltPlugin(tolvek_sim::Simulator& session, const std::ostringstream& log) {
  check(session.load(builtPlugin()), "the plug-in loads: " + log.str());
}

}  // namespace tolvek::fuzz
