// Settings files read by the simulator's settings reader, which runs their lines as console
// lines; so each file is bounded as a script is (see BoundedScript). What it then saves
// must load without an error into a fresh session, restore every saved setting's value
// there and save again to the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/BoundedScript.h"
#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "tolvek-sim/SettingsFile.h"
#include "tolvek-sim/Simulator.h"

using tolvek::fuzz::boundedScript;
using tolvek::fuzz::builtPlugin;
using tolvek::fuzz::check;
using tolvek::fuzz::pinBuiltPlugin;

namespace {

/// A file of this process in the temporary folder: fuzzers running side by side never
/// share one.
std::filesystem::path scratchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tolvek-fuzz-" + std::to_string(getpid()) + "-" + name);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  check(out.flush().good(), "cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  check(in.is_open(), "cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

/// What `session` saves to `path`.
std::string savedText(tolvek_sim::Simulator& session, const std::filesystem::path& path,
                      const std::ostringstream& log) {
  check(saveSettings(session, path), "the settings are saved: " + log.str());
  return readFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pinBuiltPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path input = scratchFile("input.cfg");
  static const std::filesystem::path saved = scratchFile("saved.cfg");
  writeFile(input, boundedScript({reinterpret_cast<const char*>(data), size}).text);

  std::ostringstream log;
  tolvek_sim::Simulator first(log);
  check(first.load(builtPlugin()), "the plug-in loads: " + log.str());
  loadSettings(first, input);
  std::filesystem::remove(input);
  const std::string text = savedText(first, saved, log);

  std::ostringstream reloadLog;
  tolvek_sim::Simulator second(reloadLog);
  check(second.load(builtPlugin()), "the plug-in loads: " + reloadLog.str());
  check(loadSettings(second, saved), "the saved settings load: " + reloadLog.str());
  for (const testhost::Setting& setting : first.host().console().settings()) {
    if (!setting.save) continue;
    const testhost::Setting* restored = second.host().console().findSetting(setting.name);
    check(restored != nullptr && restored->value == setting.value,
          setting.name + " is restored to \"" + setting.value + "\"");
  }
  const std::string again = savedText(second, saved, reloadLog);
  std::filesystem::remove(saved);
  check(again == text, "saved again, the settings read\n" + again + "instead of\n" + text);
  return 0;
}
