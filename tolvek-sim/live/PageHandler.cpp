// Each page message handled: its line checked and rated, a completion answered, a replay made.
#include "tolvek-sim/live/PageHandler.h"

#include <variant>

#include "support/NumberText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/lines/Completion.h"
#include "tolvek-sim/live/PageMessage.h"
#include "tolvek-sim/live/SessionMessages.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

/// The line a camera message runs, which takes its words.
const CommandDefinition& camera() { return *findCommandDefinition("sim_camera"); }

}  // namespace

// Splits the text only to judge it: what is returned is the page's own text, so its quoting and
// spacing reach the console unchanged. Text that does not split into words gives nothing, which
// lineOf turns into an error for the page.
std::optional<std::string> PageHandler::unechoedLine(const PageMessage& request) const {
  const ConsoleLine split = splitConsoleLine(request.text);
  if (!split.error.empty()) return std::nullopt;
  if (request.kind == PageMessage::Kind::Quiet) {
    // Exactly two words, the first a registered setting: "tolvek_x_size 610" passes, while
    // "tolvek_x_size" alone has one word and gives nothing. Without the lookup, a command with one
    // argument could run without its line being echoed.
    if (split.words.size() != 2 ||
        simulator_.host().console().findSetting(split.words[0]) == nullptr) {
      return std::nullopt;
    }
    return request.text;
  }
  // After a blank, the text splits into the same words: as many as sim_camera takes.
  if (std::holds_alternative<CommandError>(camera().usage.match(split.words))) return std::nullopt;
  return "sim_camera " + request.text;
}

void PageHandler::logOnce(const std::string& topic, const std::string& text) {
  // The topic alone decides, not the text. The set is shared by all pages and forget leaves it as
  // it is, so once one page has set off "rate", later refusals under that topic are still answered
  // but no longer logged, whichever page they come from.
  if (!logged_.insert(topic).second) return;
  simulator_.log().tell(WarningEvent{"server: " + text + " (logged once)"});
}

void PageHandler::refuse(ConnectionId from, const std::string& topic, const std::string& logged,
                         const std::string& error, std::vector<Reply>& replies) {
  // The log gets the introduction and the error together, while the page gets the error alone.
  logOnce(topic, logged + error);
  replies.push_back({from, errorMessage(error)});
}

std::optional<PageHandler::Line> PageHandler::handle(ConnectionId from, std::string_view message,
                                                     Time now, std::vector<Reply>& replies) {
  std::variant<PageMessage, std::string> parsed = parsePageMessage(message);
  if (const std::string* error = std::get_if<std::string>(&parsed)) {
    refuse(from, "message", "a page sent a message that is not understood: ", *error, replies);
    return std::nullopt;
  }
  // Not const, because lineOf moves the text out of it for a plain line.
  PageMessage& request = std::get<PageMessage>(parsed);
  switch (request.kind) {
    case PageMessage::Kind::Line:
    case PageMessage::Kind::Quiet:
    case PageMessage::Kind::Camera:
      return lineOf(from, request, now, replies);
    case PageMessage::Kind::Complete:
      // names_ is called for each completion rather than its result being kept, so the names
      // offered are those it gives at that moment.
      replies.push_back(
          {from,
           completionMessage(request.text, complete(request.text, names_(), &Simulator::takesFile,
                                                    [this](std::string_view name) {
                                                      return simulator_.choicesOf(name);
                                                    }))});
      return std::nullopt;
    case PageMessage::Kind::Replay:
      offerReplay(from, now, replies);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<PageHandler::Line> PageHandler::lineOf(ConnectionId from, PageMessage& request,
                                                     Time now, std::vector<Reply>& replies) {
  // A page's first line creates its LineRate. The rate is taken before the line is judged, so
  // plain, quiet and camera messages draw on one allowance, and a quiet or camera message counts
  // even when it is refused below.
  if (!rates_[from].take(now)) {
    refuse(from, "rate", "a page sent console lines too fast: ",
           "a page may send at most " + std::to_string(static_cast<int>(LineRate::kPerSecond)) +
               " console lines a second; this one was not run",
           replies);
    return std::nullopt;
  }
  if (request.kind == PageMessage::Kind::Line) return Line{std::move(request.text), true};
  std::optional<std::string> line = unechoedLine(request);
  if (!line) {
    const bool quiet = request.kind == PageMessage::Kind::Quiet;
    // The error can still quote request.text, since unechoedLine copies from it and moves nothing.
    const std::string error =
        quiet ? "a quiet line sets a setting to one value, NAME VALUE, as a slider's drag "
                "does; \"" +
                    support::abbreviated(request.text) + "\" was not run"
              : "a camera message holds sim_camera's numbers, " + camera().usage.text() + "; \"" +
                    support::abbreviated(request.text) + "\" was not run";
    refuse(from, quiet ? "quiet" : "camera",
           "a page sent a line that runs unechoed only as a setting's value or the camera: ", error,
           replies);
    return std::nullopt;
  }
  return Line{std::move(*line), false};
}

void PageHandler::offerReplay(ConnectionId from, Time now, std::vector<Reply>& replies) {
  // try_emplace builds the limiter with the replay figures on a page's first ask and keeps the
  // existing one afterwards. Indexing the map, as lineOf does with rates_, would give a new page
  // the default rate instead.
  if (!replayRates_.try_emplace(from, kReplaysPerSecond, kReplayBurst).first->second.take(now)) {
    refuse(from, "replays", "a page asked for the replay page too often: ",
           "the replay page is made at most once a second for each page; ask again in a moment",
           replies);
    return;
  }
  std::string html = simulator_.outputs().replayPageText();
  // Read before html is moved away below, which leaves its content unspecified; the log line and
  // the reply both need the size.
  const std::size_t bytes = html.size();
  std::string error;
  const std::optional<std::string> url = offerReplay_(from, std::move(html), error);
  if (!url) {
    refuse(from, "download", "a page's replay page was not offered: ", error, replies);
    return;
  }
  simulator_.say() << "replay: the page of the session so far is ready for the page that "
                      "asked to download ("
                   << bytes << " bytes)\n";
  replies.push_back({from, replayMessage(*url, bytes)});
}

}  // namespace tolvek_sim
