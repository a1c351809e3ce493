// Standard output's queue and its writer thread.
#include "tolvek-sim/lines/OutputQueue.h"

#include <algorithm>
#include <utility>

#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

namespace {

using Clock = std::chrono::steady_clock;

/// How often a wait looks for a stop: a signal handler cannot wake a condition variable.
constexpr std::chrono::milliseconds kStopLook{50};
/// About how much the writer shows at once: on a terminal, the line being typed is drawn
/// again between, so that a long backlog keeps the screen from it no longer than that takes.
constexpr std::size_t kShownAtOnce = std::size_t{64} << 10;

/// Why `out` fails, if it does.
std::optional<std::string> failureOf(std::ostream& out) {
  if (const OutputFile* file = OutputFile::of(out); file != nullptr && file->failed()) {
    return file->failure();
  }
  if (out.fail()) return "cannot write standard output";
  return std::nullopt;
}

}  // namespace

std::string droppedLinesText(std::int64_t count) {
  return "\xe2\x80\xa6 " + std::to_string(count) + (count == 1 ? " line" : " lines") +
         " not shown while standard output was not read";
}

OutputQueue::OutputQueue(std::ostream& out, std::function<std::size_t()> columns, std::size_t bound)
    : out_(out), bound_(bound) {
  if (columns) terminal_.emplace(out_, std::move(columns));
  failure_ = failureOf(out_);
}

void OutputQueue::startWriter() {
  if (!writer_.joinable()) writer_ = std::thread([this] { writeOut(); });
}

OutputQueue::~OutputQueue() {
  if (!writer_.joinable()) return;
  log_.pubsync();
  kept_.pubsync();
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_one();
  writer_.join();
}

OutputQueue* OutputQueue::of(std::ostream& stream) {
  auto* entry = dynamic_cast<Entry*>(stream.rdbuf());
  return entry != nullptr ? &entry->queue : nullptr;
}

const OutputFile* OutputQueue::file() const { return OutputFile::of(out_); }

void OutputQueue::setWhenFull(WhenFull whenFull) {
  const std::lock_guard lock(mutex_);
  whenFull_ = whenFull;
}

void OutputQueue::setTyping(std::shared_ptr<LineSource> typing) {
  const std::lock_guard lock(mutex_);
  nextTyping_ = std::move(typing);
  typingSet_ = true;
}

std::optional<std::string> OutputQueue::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void OutputQueue::push(std::string text, bool keep, bool ends) {
  std::unique_lock lock(mutex_);
  if (!writer_.joinable()) {
    // No writer yet, nor any other thread: it goes out at once, as the writer would write it.
    if (failure_) return;
    lock.unlock();
    show(text);
    lock.lock();
    failure_ = failureOf(out_);
    return;
  }
  if (!keep) {
    // The rest of a line whose start was dropped goes with it.
    if (droppingLine_) {
      droppingLine_ = !ends;
      return;
    }
    // A line larger than the bound goes alone.
    while (queued_ > 0 && queued_ + text.size() > bound_) {
      if (whenFull_ == WhenFull::Drop || pendingStop() != 0) {
        countDropped();
        droppingLine_ = !ends;
        return;
      }
      room_.wait_for(lock, kStopLook);
    }
  }
  queued_ += text.size();
  taken_ += text.size();
  if (!pieces_.empty() && pieces_.back().kind == Piece::Kind::Text &&
      pieces_.back().text.size() < kShownAtOnce) {
    pieces_.back().text += text;
  } else {
    pieces_.push_back({Piece::Kind::Text, std::move(text), 0});
  }
  ready_.notify_one();
}

void OutputQueue::countDropped() {
  if (!pieces_.empty() && pieces_.back().kind == Piece::Kind::Dropped) {
    ++pieces_.back().dropped;
    return;
  }
  pieces_.push_back({Piece::Kind::Dropped, {}, 1});
  ready_.notify_one();
}

bool OutputQueue::drain(std::chrono::milliseconds patience) {
  log_.pubsync();
  kept_.pubsync();
  std::unique_lock lock(mutex_);
  std::optional<Clock::time_point> until;
  while (!pieces_.empty() || writing_) {
    const Clock::time_point now = Clock::now();
    if (!until && (whenFull_ == WhenFull::Drop || pendingStop() != 0)) {
      until = stuckIn_ == batches_ ? now : now + patience;
    }
    if (until && now >= *until) {
      if (patience.count() > 0) stuckIn_ = batches_;
      return false;
    }
    const Clock::duration wait =
        until ? std::min<Clock::duration>(kStopLook, *until - now) : Clock::duration(kStopLook);
    room_.wait_for(lock, wait);
  }
  return true;
}

bool OutputQueue::finish(std::chrono::milliseconds patience) {
  if (!writer_.joinable()) return true;
  if (!drain(patience)) return false;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_one();
  writer_.join();
  return true;
}

bool OutputQueue::waitWritten() {
  std::unique_lock lock(mutex_);
  const std::uint64_t until = taken_;
  while (written_ < until) {
    if (pendingStop() != 0) return false;
    room_.wait_for(lock, kStopLook);
  }
  return true;
}

void OutputQueue::writeOut() {
  std::unique_lock lock(mutex_);
  while (true) {
    ready_.wait(lock, [this] { return !pieces_.empty() || closing_; });
    if (pieces_.empty()) return;
    std::deque<Piece> batch;
    batch.swap(pieces_);
    writing_ = true;
    // After a failure what is queued goes unwritten: the output takes nothing more.
    const bool failed = failure_.has_value();
    lock.unlock();
    std::size_t bytes = 0;
    std::string text;
    for (Piece& piece : batch) {
      bytes += piece.text.size();
      switch (piece.kind) {
        case Piece::Kind::Text:
          if (text.empty()) {
            text = std::move(piece.text);
          } else {
            text += piece.text;
          }
          if (text.size() >= kShownAtOnce && !failed) {
            show(text);
            text.clear();
          }
          break;
        case Piece::Kind::Dropped:
          // The line that tells starts a line of its own, whatever was cut before it.
          if (!(text.empty() ? atLineStart_ : text.back() == '\n')) text += '\n';
          text += droppedLinesText(piece.dropped) + '\n';
          break;
      }
    }
    if (!failed) show(text);
    batch.clear();
    lock.lock();
    queued_ -= bytes;
    written_ += bytes;
    writing_ = false;
    ++batches_;
    if (!failure_) failure_ = failureOf(out_);
    room_.notify_all();
  }
}

void OutputQueue::takeTyping() {
  std::shared_ptr<LineSource> old;
  {
    const std::lock_guard lock(mutex_);
    if (!typingSet_) return;
    typingSet_ = false;
    old = std::exchange(typing_, std::move(nextTyping_));
  }
  if (terminal_) terminal_->setTyping(typing_.get());
}

void OutputQueue::show(const std::string& text) {
  takeTyping();
  if (text.empty()) return;
  if (terminal_) {
    terminal_->stream() << text;
    terminal_->stream().flush();
  } else {
    const auto write = [&] {
      out_ << text;
      out_.flush();
    };
    if (typing_) {
      typing_->showAbove(write);
    } else {
      write();
    }
  }
  atLineStart_ = text.back() == '\n';
}

OutputQueue::Entry::int_type OutputQueue::Entry::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize OutputQueue::Entry::xsputn(const char* text, std::streamsize count) {
  // Only what is new is looked through: a long line may come in many writes.
  const std::size_t before = line.size();
  line.append(text, static_cast<std::size_t>(count));
  std::size_t start = 0;
  for (std::size_t end = line.find('\n', before); end != std::string::npos;
       end = line.find('\n', start)) {
    queue.push(line.substr(start, end + 1 - start), keep, true);
    start = end + 1;
  }
  line.erase(0, start);
  return count;
}

int OutputQueue::Entry::sync() {
  if (!line.empty()) {
    queue.push(std::move(line), keep, false);
    line.clear();
  }
  return queue.failure() ? -1 : 0;
}

}  // namespace tolvek_sim
