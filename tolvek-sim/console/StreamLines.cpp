/*
 * Script and typed input share one read, so both return a last line that lacks its newline and
 * give nothing once the stream is exhausted.
 */
#include "tolvek-sim/console/StreamLines.h"

namespace tolvek_sim {

namespace {

std::optional<std::string> lineOf(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return line;
}

}  // namespace

std::optional<std::string> ScriptLines::next() { return lineOf(in_); }

std::optional<std::string> TypedLines::next() {
  prompt_ << kPrompt << std::flush;
  std::optional<std::string> line = lineOf(in_);
  if (!line) prompt_ << '\n';
  return line;
}

}  // namespace tolvek_sim
