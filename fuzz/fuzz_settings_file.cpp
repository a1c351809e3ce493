// Settings files read and saved by the simulator's settings file. An input is a file; a
// first session loads it, changes some saved settings as the input's hash picks, and saves.
// Then: every line the file does not own (comments, blank lines, unknown names, refused
// lines) is kept byte for byte in its place, the lines it owns change only in their value,
// and new lines only come at the end; a second session loading the saved file holds every
// saved setting's value; and its save leaves the file as it is.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/BoundedScript.h"
#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "testhost/SettingChange.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/settings/SettingsFile.h"
#include "tolvek-sim/settings/SettingsText.h"
#include "tolvek-sim/text/ConsoleLine.h"

using tolvek::fuzz::check;
using tolvek::fuzz::kScriptBytes;
using tolvek::fuzz::loadBuiltPlugin;
using tolvek_sim::SettingsLine;
using tolvek_sim::SettingsText;

namespace {

/// A file of this process in the temporary folder: fuzzers running side by side never
/// share one.
std::filesystem::path scratchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tolvek-fuzz-" + std::to_string(getpid()) + "-" + name);
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  check(out.flush().good(), "cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return {};
  return {std::istreambuf_iterator<char>(in), {}};
}

/// Values a saved setting may be given: numbers in and out of range, words, blanks.
const char* const kValues[] = {"0",     "1", "3",   "250.5", "8000", "-4",   "1e40",
                               "x 300", "",  " 7 ", "wide",  "\"",   "\\\\", "1.0"};

/// True when `line` of a file gives a saved setting its value: the console takes the value
/// (maybe clamped).
bool owned(const testhost::Console& console, const SettingsLine& line) {
  if (line.kind != SettingsLine::Kind::Setting) return false;
  const testhost::Setting* setting = console.findSetting(line.name);
  return setting != nullptr && setting->save &&
         testhost::settingChange(*setting, line.value).outcome !=
             testhost::SettingChange::Outcome::Refused;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path = scratchFile("settings.cfg");
  const std::string_view input(reinterpret_cast<const char*>(data), std::min(size, kScriptBytes));
  check(SettingsText(input).joined() == input, "a file read as lines gives its bytes back");
  writeFile(path, input);

  std::ostringstream log;
  tolvek_sim::Simulator first(log);
  loadBuiltPlugin(first, log);
  tolvek_sim::SettingsFile file(path);
  file.load(first.settingsPort());
  std::uint64_t pick = std::hash<std::string_view>{}(input);
  for (const testhost::Setting& setting : first.host().console().settings()) {
    if (setting.save && pick % 3 == 0) {
      first.host().console().set(setting.name, kValues[(pick / 3) % std::size(kValues)]);
    }
    pick = pick * 6364136223846793005ull + 1442695040888963407ull;
  }
  check(file.save(first.settingsPort()), "the settings are saved: " + log.str());
  const std::string saved = readFile(path);

  // Line for line: kept, or an owned line with a new value, or appended at the end.
  const SettingsText before(input);
  const SettingsText after(saved);
  check(after.lines().size() >= before.lines().size(), "no line is lost");
  for (std::size_t i = 0; i < after.lines().size(); ++i) {
    const SettingsLine& now = after.lines()[i];
    if (i >= before.lines().size()) {
      check(owned(first.host().console(), now) &&
                now.text == now.name + " " + tolvek_sim::quotedText(now.value),
            "line " + std::to_string(i + 1) + " is an appended NAME \"VALUE\": " + now.text);
      continue;
    }
    const SettingsLine& was = before.lines()[i];
    if (now.text == was.text) continue;
    check(owned(first.host().console(), was) && now.name == was.name &&
              now.text.substr(0, now.valueStart) == was.text.substr(0, was.valueStart),
          "line " + std::to_string(i + 1) + " changed, and it is not owned: " + was.text);
  }

  std::ostringstream reloadLog;
  tolvek_sim::Simulator second(reloadLog);
  loadBuiltPlugin(second, reloadLog);
  tolvek_sim::SettingsFile again(path);
  again.load(second.settingsPort());
  for (const testhost::Setting& setting : first.host().console().settings()) {
    if (!setting.save) continue;
    const testhost::Setting* restored = second.host().console().findSetting(setting.name);
    check(restored != nullptr && restored->value == setting.value,
          setting.name + " is restored to \"" + setting.value + "\"; got \"" +
              (restored ? restored->value : "") + "\"\n" + reloadLog.str());
  }
  check(again.save(second.settingsPort()), "the settings are saved again: " + reloadLog.str());
  check(readFile(path) == saved,
        "saved again, the file changed:\n" + readFile(path) + "instead of\n" + saved);
  std::filesystem::remove(path);
  return 0;
}
