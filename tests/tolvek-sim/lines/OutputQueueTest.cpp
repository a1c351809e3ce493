// Standard output's queue between the session and a reader that stops reading: what it
// drops past its bound, what it waits for, what it tells the reader, and its writer's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include "SimulatorFixture.h"
#include "tests/support/ReadOnlyDescriptor.h"
#include "tolvek-sim/lines/OutputQueue.h"
#include "tolvek-sim/platform/OutputFile.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPatience{30000};

/// An output that takes what is written only while its gate is open, as a pipe that its
/// reader reads now and then: a write waits at the closed gate.
class GatedOutput final : public std::streambuf {
 public:
  void setOpen(bool open) {
    const std::lock_guard lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }
  /// What it took so far.
  std::string taken() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  /// Waits until a write waits at the gate; false when none did within a long while.
  bool waitForWriter() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [this] { return waiting_ > 0; });
  }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --waiting_;
    text_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int waiting_ = 0;
  std::string text_;
};

class OutputQueueTest : public SimulatorTest {
 protected:
  ~OutputQueueTest() override {
    // Whatever failed, the writer may end: its output takes all, and no stop stays asked.
    gate.setOpen(true);
    tolvek_sim::forgetStops();
  }

  /// Writes `text` to `stream` and flushes it on a thread of its own; true once that
  /// returned, false when it had not within a long while.
  bool writes(std::ostream& stream, const std::string& text) {
    return returns(std::async(std::launch::async, [&] { stream << text << std::flush; }));
  }
  /// True once `work` has returned; false when it had not within a long while, and then
  /// the gate opens and a stop is asked for, so that a write that waits ends with the test.
  bool returns(std::future<void> work) {
    if (work.wait_for(kPatience) == std::future_status::ready) return true;
    gate.setOpen(true);
    tolvek_sim::requestStop(SIGTERM);
    return false;
  }

  GatedOutput gate;
  std::ostream out{&gate};
  static constexpr std::size_t kBound = 100;
};

/// Lines of the log dropped while the reader takes nothing, and the line that tells of them.
struct DroppedCase {
  int dropped;
  const char* told;
  friend void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.dropped; }
};

class DroppedLines : public OutputQueueTest, public ::testing::WithParamInterface<DroppedCase> {};

// In real time the lines past the bound are counted and dropped; the kept lines are not,
// and the count is told in their place once the reader reads again.
TEST_P(DroppedLines, AreCountedAndToldInTheirPlace) {
  tolvek_sim::OutputQueue queue(out, {}, kBound);
  queue.startWriter();
  queue.setWhenFull(tolvek_sim::OutputQueue::WhenFull::Drop);
  gate.setOpen(false);
  ASSERT_TRUE(writes(queue.log(), "first line\n"));
  ASSERT_TRUE(gate.waitForWriter());
  // Each is too long to fit beside the first, which the writer holds until the gate opens.
  for (int i = 0; i < GetParam().dropped; ++i) {
    ASSERT_TRUE(writes(queue.log(), "dropped " + std::string(90, 'x') + "\n"));
  }
  ASSERT_TRUE(writes(queue.kept(), "open http://127.0.0.1:1/\n"));
  ASSERT_TRUE(writes(queue.log(), "after\n"));
  gate.setOpen(true);
  ASSERT_TRUE(queue.drain(kPatience));
  EXPECT_EQ(gate.taken(), std::string("first line\n") + GetParam().told +
                              " not shown while standard output was not read\n"
                              "open http://127.0.0.1:1/\nafter\n");
  EXPECT_FALSE(queue.failure());
}

INSTANTIATE_TEST_SUITE_P(Counts, DroppedLines,
                         ::testing::Values(DroppedCase{1, "\xe2\x80\xa6 1 line"},
                                           DroppedCase{3, "\xe2\x80\xa6 3 lines"}));

// Where the session does not run in real time a line waits for room and nothing is lost,
// until a stop ends the wait: the lines past the bound are then dropped and counted.
TEST_F(OutputQueueTest, ALineWaitsForRoomUntilAStop) {
  tolvek_sim::OutputQueue queue(out, {}, kBound);
  queue.startWriter();
  const std::string second = "second " + std::string(90, 'x') + "\n";
  gate.setOpen(false);
  ASSERT_TRUE(writes(queue.log(), "first\n"));
  ASSERT_TRUE(gate.waitForWriter());
  // The gate opens once the line is on its way, so that it comes while the first waits.
  std::promise<void> writing;
  std::future<void> waiting = std::async(std::launch::async, [&] {
    writing.set_value();
    queue.log() << second;
  });
  writing.get_future().wait();
  gate.setOpen(true);
  ASSERT_TRUE(returns(std::move(waiting)));
  ASSERT_TRUE(queue.drain(std::chrono::milliseconds(0)));
  EXPECT_EQ(gate.taken(), "first\n" + second);

  gate.setOpen(false);
  ASSERT_TRUE(writes(queue.log(), "third\n"));
  ASSERT_TRUE(gate.waitForWriter());
  std::future<void> stopped = std::async(std::launch::async, [&] { queue.log() << second; });
  tolvek_sim::requestStop(SIGTERM);
  ASSERT_TRUE(returns(std::move(stopped)));
  // Given up on while the reader takes nothing, with a stop asked for.
  EXPECT_FALSE(queue.drain(std::chrono::milliseconds(10)));
  tolvek_sim::forgetStops();
  gate.setOpen(true);
  ASSERT_TRUE(queue.drain(std::chrono::milliseconds(0)));
  EXPECT_EQ(gate.taken(), "first\n" + second +
                              "third\n\xe2\x80\xa6 1 line not shown while standard output was "
                              "not read\n");
}

TEST_F(OutputQueueTest, AFailedWriteIsKeptWithItsReason) {
  // A descriptor open for reading only: every write to it fails.
  write("log.txt", "");
  const support::ReadOnlyDescriptor descriptor(path("log.txt"));
  ASSERT_GE(descriptor.get(), 0);
  {
    tolvek_sim::OutputFile log(descriptor.get(), "the log to standard output");
    tolvek_sim::OutputQueue queue(log.stream(), {}, kBound);
    queue.startWriter();
    EXPECT_EQ(queue.file(), &log);
    // Far past the bound: once the write failed, the writer takes what comes, unwritten.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(writes(queue.log(), std::string(40, 'x') + "\n"));
    ASSERT_TRUE(queue.drain(std::chrono::milliseconds(0)));
    EXPECT_EQ(queue.failure(), "cannot write the log to standard output: Bad file descriptor");
    EXPECT_FALSE(queue.kept().flush()) << "a flush fails as the output's does";
  }
}

/// Typed lines that count what was shown above them.
class CountingTyping final : public tolvek_sim::LineSource {
 public:
  std::optional<std::string> next() override { return std::nullopt; }
  bool typed() const override { return true; }
  const std::string& name() const override { return name_; }
  void showAbove(const std::function<void()>& write) override {
    ++shown;
    write();
  }
  int shown = 0;  ///< written by the queue's writer, read after a drain

 private:
  std::string name_;
};

// On a terminal the writer breaks the lines to its width and shows them above the line
// being typed, and lets go of the typing once told to.
TEST_F(OutputQueueTest, OnATerminalTheWriterShowsTheLinesAboveTheLineTyped) {
  std::ostringstream terminal;
  tolvek_sim::OutputQueue queue(terminal, [] { return std::size_t{24}; });
  queue.startWriter();
  auto typing = std::make_shared<CountingTyping>();
  queue.setTyping(typing);
  queue.log() << "a long line of the log that is broken\n" << std::flush;
  queue.kept() << "open http://x/\n" << std::flush;
  ASSERT_TRUE(queue.drain(std::chrono::milliseconds(0)));
  EXPECT_EQ(terminal.str(), "a long line of the log\n    that is broken\nopen http://x/\n");
  EXPECT_GE(typing->shown, 1);
  const int shown = typing->shown;
  queue.setTyping(nullptr);
  queue.log() << "as it comes\n" << std::flush;
  ASSERT_TRUE(queue.drain(std::chrono::milliseconds(0)));
  EXPECT_EQ(typing->shown, shown);
  EXPECT_EQ(typing.use_count(), 1) << "the writer let go of the typing";
  EXPECT_TRUE(terminal.str().ends_with("\nas it comes\n"));
}

}  // namespace
}  // namespace tolvek::test
