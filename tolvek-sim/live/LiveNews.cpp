// The news the pages are told, kept bounded until it is sent.
#include "tolvek-sim/live/LiveNews.h"

#include <algorithm>

#include "tolvek-sim/events/EventJson.h"

namespace tolvek_sim {

// Each event goes into two stores that overflow in opposite ways: recentLog_ drops its oldest
// lines, while newLog_ turns the new line away. A line left out of the next send can thus still
// reach a page that opens later, through the hello.
void LiveNews::logEvent(const SessionEvent& event, std::string_view shown) {
  if (shown.empty()) return;
  std::string line = eventJson(event, shown, kMostLineBytes);
  recentLogBytes_ += line.size();
  recentLog_.push_back(line);
  // Ends even if one line alone is over the byte limit: the deque is then emptied and the count is
  // back at 0.
  while (recentLog_.size() > kRecentLogLines || recentLogBytes_ > kRecentLogBytes) {
    recentLogBytes_ -= recentLog_.front().size();
    recentLog_.pop_front();
  }
  // Judged line by line: with 262000 bytes waiting of 262144, a line of 200 is left out, yet a
  // later one of 100 still goes.
  if (newLogBytes_ + line.size() > kMostLogBytes) {
    ++leftOutLines_;
    leftOutBytes_ += line.size();
    return;
  }
  newLogBytes_ += line.size();
  newLog_.push_back(std::move(line));
}

// Keeps one entry per name, so a setting changed many times between two sends goes out once, with
// its last value.
void LiveNews::settingChanged(const testhost::Setting& setting) {
  const auto known = std::find_if(changed_.begin(), changed_.end(),
                                  [&](const auto& change) { return change.first == setting.name; });
  if (known != changed_.end()) {
    known->second = setting.value;
  } else {
    changed_.emplace_back(setting.name, setting.value);
  }
}

bool LiveNews::send(WebServer& server, const LiveState& state, bool stateDue, Time now,
                    const std::function<std::string()>& hello) {
  if (leftOutLines_ > 0) {
    const WarningEvent leftOut{"server: " + std::to_string(leftOutLines_) + " lines of the log (" +
                               std::to_string(leftOutBytes_) +
                               " bytes) are left out here, beyond the " +
                               std::to_string(kMostLogBytes / 1024) +
                               " KiB the pages are sent at once; the terminal shows them"};
    // Added past the byte limit and not to recentLog_, so it always goes out, as the last line of
    // this batch.
    newLog_.push_back(eventJson(leftOut, leftOut.text, kMostLineBytes));
    leftOutLines_ = 0;
    leftOutBytes_ = 0;
  }
  const bool logged = !newLog_.empty();
  if (logged) {
    server.send(0, logMessage(newLog_));
    newLog_.clear();
    newLogBytes_ = 0;
  }
  if (registered_) {
    // The hello holds every value as it is now.
    server.send(0, hello());
  } else {
    for (const auto& [name, value] : changed_) server.send(0, settingMessage(name, value));
  }
  registered_ = false;
  changed_.clear();
  // The state goes out when it changed, or when it is due with the tick.
  const bool changed = state.paused != lastState_.paused || state.speed != lastState_.speed ||
                       state.behind != lastState_.behind || state.pages != lastState_.pages ||
                       state.ended != lastState_.ended ||
                       (state.ticksLeft > 0) != (lastState_.ticksLeft > 0);
  // A new tick count or rate does not count as a change; those wait for stateDue.
  if (changed || stateDue) {
    lastState_ = state;
    lastStateTime_ = now;
    server.send(0, stateMessage(state));
  }
  return logged;
}

}  // namespace tolvek_sim
