// The log's lines, each error and notice named by the line being run, written through ShownLines.
#include "tolvek-sim/session/SessionLog.h"

#include <utility>

#include "tolvek-sim/lines/TickProgress.h"

namespace tolvek_sim {

void SessionLog::error(const std::string& message) {
  ++errors_;
  lineFailed_ = true;
  if (progress_) progress_->clear();
  if (early_) {
    writeLine(*early_, "tolvek-sim: " + message);
  } else {
    writeLine(out_, prefix_ + "error: " + message);
  }
  if (trace_) trace_->event("error").field("message", message);
}

void SessionLog::notice(const std::string& message) {
  writeLine(say(), prefix_ + message);
  if (trace_) trace_->event("notice").field("message", message);
}

void SessionLog::line(std::string_view text) { writeLine(say(), text); }

void SessionLog::echo(std::string_view prompt, std::string_view line, Echo from) {
  std::string text(prompt);
  text += line;
  if (from == Echo::Page) {
    this->line(text);
  } else {
    shown_.tellListener(text);
  }
}

void SessionLog::setInBurst(bool inBurst) {
  inBurst_ = inBurst;
  if (!inBurst_) shown_.writeHeld();
}

void SessionLog::latestNews(std::string_view text) {
  if (!inBurst_) {
    line(text);
  } else if (!quiet_) {
    if (progress_) progress_->clear();
    shown_.holdLine(text);
  }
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
