// A fuzz input cut to a safe script: read line by line as the simulator reads it, its ticks capped.
#include "fuzz/BoundedScript.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "support/NumberText.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek::fuzz {

namespace {

/// The ticks a sim_tick line with these words runs; nothing when it is refused. A count
/// with an s after it is seconds, read as the simulator reads them: as a float, rounded to
/// the nearest tick.
std::optional<std::int64_t> requestedTicks(const std::vector<std::string>& words) {
  if (words.size() == 1) return 1;
  if (words.size() != 2) return std::nullopt;
  const std::string& count = words[1];
  if (count.ends_with('s')) {
    const ::support::NumberReading seconds =
        ::support::readNumberText(std::string_view(count).substr(0, count.size() - 1));
    const auto value = static_cast<float>(seconds.value);
    if (seconds.kind != ::support::NumberReading::Kind::Number || !(value >= 0))
      return std::nullopt;
    return std::llround(double{value} * 120);
  }
  const std::optional<std::int64_t> ticks = tolvek_sim::wholeNumber(count);
  if (!ticks || *ticks < 0) return std::nullopt;
  return ticks;
}

}  // namespace

BoundedScript boundedScript(std::string_view input) {
  BoundedScript bounded;
  std::istringstream lines{std::string(input.substr(0, kScriptBytes))};
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const tolvek_sim::ConsoleLine parsed = tolvek_sim::splitConsoleLine(line);
    const std::vector<std::string>& words = parsed.words;
    // exit and quit end the session: the lines after them never run.
    const bool ends = words.size() == 1 && (words[0] == "exit" || words[0] == "quit");
    // A sourced file's lines would run beyond the bounds.
    if (!words.empty() &&
        (words[0] == "sim_svg" || words[0] == "sim_replay" || words[0] == "source")) {
      if (words[0] == "sim_svg") bounded.pictureLines.push_back(number);
      line.clear();
    } else if (!words.empty() && words[0] == "sim_tick") {
      if (const std::optional<std::int64_t> requested = requestedTicks(words)) {
        const std::int64_t granted = std::min(*requested, kTickBudget - bounded.ticks);
        if (granted < *requested) line = "sim_tick " + std::to_string(granted);
        bounded.ticks += granted;
      }
    }
    bounded.text += line;
    bounded.text += '\n';
    if (ends) break;
  }
  return bounded;
}

}  // namespace tolvek::fuzz
