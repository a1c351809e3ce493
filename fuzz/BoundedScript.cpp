#include "fuzz/BoundedScript.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek::fuzz {

namespace {

/// The ticks a sim_tick line with these words runs; nothing when it is refused.
std::optional<std::int64_t> requestedTicks(const std::vector<std::string>& words) {
  if (words.size() == 1) return 1;
  if (words.size() != 2) return std::nullopt;
  const std::optional<std::int64_t> count = tolvek_sim::wholeNumber(words[1]);
  if (!count || *count < 0) return std::nullopt;
  return count;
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
    if (!words.empty() && (words[0] == "sim_svg" || words[0] == "sim_replay")) {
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
