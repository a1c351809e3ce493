// The session's log: each event written as its line and told to the listener.
#include "tolvek-sim/session/SessionLog.h"

#include <utility>

#include "tolvek-sim/events/EventText.h"
#include "tolvek-sim/lines/TickProgress.h"

namespace tolvek_sim {

// Turns session events into log lines and gives the listener each line together with its event.
// telling_ links the two: it points at an event only while that event's line passes through
// shown_, and a line that arrives while it is null is told as a Said. Errors go straight to out_,
// while other written lines go through say(), which a quiet log sends nowhere.
void SessionLog::setListener(Listener listener) {
  listener_ = std::move(listener);
  if (!listener_) {
    shown_.setListener({});
    return;
  }
  shown_.setListener([this](std::string_view line) {
    if (telling_ != nullptr) {
      listener_(*telling_, line);
    } else {
      listener_(Said{std::string(line)}, line);
    }
  });
}

void SessionLog::write(std::ostream& out, const SessionEvent& event) {
  telling_ = &event;
  // The newline goes out while telling_ is still set, so the line it completes is told as this
  // event, not as a Said.
  if (writeEventText(out, event)) out << '\n';
  telling_ = nullptr;
}

void SessionLog::tell(const SessionEvent& event) {
  if (std::holds_alternative<ErrorEvent>(event)) {
    ++errors_;
    lineFailed_ = true;
    // Errors bypass say(), so the progress line has to be cleared here.
    if (progress_) progress_->clear();
    write(out_, event);
    return;
  }
  if (const LineRun* run = std::get_if<LineRun>(&event);
      run && run->origin != LineRun::Origin::Page) {
    // The terminal shows what was typed, and the log never echoes a script's lines.
    telling_ = &event;
    if (run->origin == LineRun::Origin::Typed) {
      shown_.tellListener(eventText(event));
    } else if (listener_) {
      // Calling an empty std::function throws, hence the test before this direct call.
      listener_(event, {});
    }
    telling_ = nullptr;
    return;
  }
  // Errors have returned above, so a quiet log still writes and counts them.
  if (quiet_) return;
  if (const BoxNews* news = std::get_if<BoxNews>(&event);
      news && news->change == BoxNews::Change::Drawn && inBurst_) {
    BoxNews moving = *news;
    moving.moving = true;
    // This copy must live until holdLine() returns, because telling_ points at it.
    const SessionEvent held = std::move(moving);
    if (progress_) progress_->clear();
    telling_ = &held;
    shown_.holdLine(eventText(held));
    telling_ = nullptr;
    return;
  }
  write(say(), event);
}

void SessionLog::error(const std::string& message) {
  if (early_) {
    ++errors_;
    lineFailed_ = true;
    if (progress_) progress_->clear();
    writeLine(*early_, "tolvek-sim: " + message);
  } else {
    tell(ErrorEvent{prefix_, message});
  }
  if (trace_) trace_->event("error").field("message", message);
}

void SessionLog::notice(const std::string& message) {
  tell(NoticeEvent{prefix_, message});
  if (trace_) trace_->event("notice").field("message", message);
}

void SessionLog::line(std::string_view text) { tell(Said{std::string(text)}); }

void SessionLog::setInBurst(bool inBurst) {
  inBurst_ = inBurst;
  if (!inBurst_) shown_.writeHeld();
}

std::ostream& SessionLog::say() {
  if (progress_) progress_->clear();
  return quiet_ ? nowhere_ : out_;
}

std::string SessionLog::prefixOf(const LineSource* lines, int number) {
  if (lines && lines->typed()) return "";
  if (lines && !lines->name().empty()) return lines->name() + ":" + std::to_string(number) + ": ";
  return "line " + std::to_string(number) + ": ";
}

void SessionLog::startLine(std::string prefix) {
  prefix_ = std::move(prefix);
  lineFailed_ = false;
}

bool SessionLog::endLine() {
  prefix_.clear();
  return !lineFailed_;
}

}  // namespace tolvek_sim
