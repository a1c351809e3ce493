// What a live session does with the messages of its pages, on the session's thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/LineRate.h"

namespace tolvek_sim {

class Simulator;
struct PageMessage;

/// What a live session does with the messages of its pages, on the session's thread: a
/// console line becomes a line for the session to run, within each page's LineRate, and so
/// do the two that the log does not echo, a quiet line only when it sets a registered
/// setting (the plug-in's or the world's) to one value, and a camera message only as
/// sim_camera's six or seven words; a
/// completion is answered from the names a line may start with; the replay page is made,
/// at most kReplaysPerSecond of them for each page, and offered for the page to download.
/// Every message that is not understood is answered with an error, and logged once.
class PageHandler {
 public:
  using Time = std::chrono::steady_clock::time_point;

  /// A message for one page.
  struct Reply {
    ConnectionId to;
    std::string text;
  };

  /// Offers a replay page's HTML to download to one page: the address it is at, or nothing
  /// with the error saying why it is not offered (the page is told).
  using OfferReplay = std::function<std::optional<std::string>(ConnectionId page, std::string html,
                                                               std::string& error)>;
  /// How often the replay page may be made for one page: a second apart on average, three
  /// at once.
  static constexpr double kReplaysPerSecond = 1;
  static constexpr double kReplayBurst = 3;

  /// A console line a page asks to run.
  struct Line {
    std::string text;  ///< the line
    bool echoed;       ///< whether the log shows it: not for the page's own view
  };

  /// Handles the messages for `simulator`, which must outlive it; `names` gives every name
  /// a line may start with.
  PageHandler(Simulator& simulator, std::function<std::vector<std::string>()> names,
              OfferReplay offerReplay)
      : simulator_(simulator), names_(std::move(names)), offerReplay_(std::move(offerReplay)) {}

  /// Handles `message` from page `from` at `now`, adding what it answers to `replies`.
  /// Returns the console line it asks to run, if it asks for one.
  std::optional<Line> handle(ConnectionId from, std::string_view message, Time now,
                             std::vector<Reply>& replies);
  /// Forgets a page that closed.
  void forget(ConnectionId page) {
    rates_.erase(page);
    replayRates_.erase(page);
  }
  /// Logs `text` the first time something of `topic` happens.
  void logOnce(const std::string& topic, const std::string& text);

 private:
  /// The line a quiet or a camera message runs, or nothing when it asks for more than it may.
  std::optional<std::string> unechoedLine(const PageMessage& request) const;
  /// A line, quiet line or camera message from `from`: the line it runs, within the rate.
  std::optional<Line> lineOf(ConnectionId from, PageMessage& request, Time now,
                             std::vector<Reply>& replies);
  /// A page's ask for the replay page: the download offered, within its rate.
  void offerReplay(ConnectionId from, Time now, std::vector<Reply>& replies);
  /// Answers `from` with `error`, and logs `logged` the first time of `topic`.
  void refuse(ConnectionId from, const std::string& topic, const std::string& logged,
              const std::string& error, std::vector<Reply>& replies);

  Simulator& simulator_;
  std::function<std::vector<std::string>()> names_;
  OfferReplay offerReplay_;
  std::map<ConnectionId, LineRate> rates_;
  std::map<ConnectionId, LineRate> replayRates_;  ///< the replays each page asked for
  std::set<std::string, std::less<>> logged_;     ///< the topics logged
};

}  // namespace tolvek_sim
