// A live page's messages handled by the served session's message handler, with the real
// plug-in loaded: every message that is not understood is answered with an error, and the
// console lines the others ask for run bounded (see BoundedScript: ticks capped, no file
// written). Each input is one message a line, its first kScriptBytes, in a fresh session.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/BoundedScript.h"
#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "tolvek-sim/live/PageHandler.h"
#include "tolvek-sim/live/PageMessage.h"
#include "tolvek-sim/session/Simulator.h"

using tolvek::fuzz::boundedScript;
using tolvek::fuzz::check;
using tolvek::fuzz::kScriptBytes;
using tolvek::fuzz::loadBuiltPlugin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  input = input.substr(0, kScriptBytes);
  std::ostringstream log;
  tolvek_sim::Simulator session(log);
  loadBuiltPlugin(session, log);
  tolvek_sim::PageHandler handler(
      session, [&session] { return session.names(); },
      [](tolvek_sim::ConnectionId, const std::string&, std::string&) {
        return std::optional<std::string>("/replay/0");
      });
  std::string lines;
  std::vector<tolvek_sim::PageHandler::Reply> replies;
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view message = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    replies.clear();
    const bool understood =
        std::holds_alternative<tolvek_sim::PageMessage>(tolvek_sim::parsePageMessage(message));
    const std::optional<tolvek_sim::PageHandler::Line> line =
        handler.handle(7, message, tolvek_sim::PageHandler::Time{}, replies);
    const bool answeredWithError =
        replies.size() == 1 && replies[0].to == 7 &&
        replies[0].text.starts_with("{\"type\":\"error\",\"message\":\"");
    if (!understood) {
      check(answeredWithError && !line,
            "a message not understood gets an error alone: " + std::string(message));
    } else if (line) {
      check(replies.empty(), "a line to run gets no reply of its own");
      lines += line->text;
      lines += '\n';
    } else {
      check(replies.size() == 1, "a completion, a replay or a refused line gets one reply");
    }
  }
  // The lines asked for, as a session would run them between ticks, bounded as a script.
  std::istringstream script(boundedScript(lines).text);
  int number = 0;
  for (std::string line; std::getline(script, line);) session.runLine(line, ++number);
  return 0;
}
