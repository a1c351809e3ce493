#include "fuzz/BuiltPlugin.h"

#include <optional>
#include <string>

#include "fuzz/Check.h"
#include "sim/DynamicLibrary.h"

namespace tolvek::fuzz {

std::filesystem::path builtPlugin() {
  return sim::executableDirectory() / sim::pluginFileName("tolvekPlugin");
}

void pinBuiltPlugin() {
  std::string error;
  static const std::optional<sim::DynamicLibrary> pinned =
      sim::DynamicLibrary::open(builtPlugin(), error);
  check(pinned.has_value(), "cannot open " + builtPlugin().string() + ": " + error);
}

}  // namespace tolvek::fuzz
