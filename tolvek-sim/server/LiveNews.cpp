#include "tolvek-sim/server/LiveNews.h"

#include <algorithm>

namespace tolvek_sim {

namespace {

/// The log's lines a page that opens is sent.
constexpr std::size_t kRecentLogLines = 200;

}  // namespace

void LiveNews::logLine(std::string line) {
  recentLog_.push_back(line);
  if (recentLog_.size() > kRecentLogLines) recentLog_.pop_front();
  newLog_.push_back(std::move(line));
}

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
  const bool logged = !newLog_.empty();
  if (logged) {
    server.send(0, logMessage(newLog_));
    newLog_.clear();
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
                       state.ended != lastState_.ended;
  if (changed || stateDue) {
    lastState_ = state;
    lastStateTime_ = now;
    server.send(0, stateMessage(state));
  }
  return logged;
}

}  // namespace tolvek_sim
