// Standard input and output as a whole process has them: files, pipes and devices, a reader
// that goes away, input without end, and signals while reading.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "SimulatorFixture.h"
#include "tests/support/ChildProcess.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

/// A process's output without the carriage returns that Windows puts before each newline.
std::string lines(std::string text) {
  std::erase(text, '\r');
  return text;
}

/// A run whose standard input or output is one of its other files.
struct StreamClashCase {
  const char* name;
  std::vector<std::string> args;  ///< "@" stands for the test's folder
  const char* input;              ///< the file standard input reads, in the folder; or none
  const char* output;             ///< the file standard output writes, in the folder
  std::string refusal;            ///< "@" again the folder
  friend void PrintTo(const StreamClashCase& c, std::ostream* os) { *os << c.name; }
};

class StreamClashes : public SimulatorTest, public ::testing::WithParamInterface<StreamClashCase> {
 protected:
  std::string inFolder(std::string text) const {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
      text.replace(at, 1, folder.string());
    }
    return text;
  }
};

TEST_P(StreamClashes, AreRefusedBeforeAnythingRuns) {
  const StreamClashCase& c = GetParam();
  write("s.txt", "tolvek_x_size 1500\nsim_tick\n");
  write("o.txt", "before\n");
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(inFolder(arg));
  support::ChildProcess run(support::simulatorProgram(), args, folder / c.output,
                            folder / "err.txt",
                            c.input != nullptr ? folder / c.input : std::filesystem::path());
  EXPECT_EQ(run.wait(), 2) << read("err.txt");
  EXPECT_EQ(lines(read("err.txt")), "tolvek-sim: " + inFolder(c.refusal) +
                                        " are one file; each output needs a file of its own\n");
  EXPECT_EQ(read("s.txt"), "tolvek_x_size 1500\nsim_tick\n");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamClashes,
    ::testing::Values(
        StreamClashCase{"TheScriptOnStandardInputAsTheTrace",
                        {"--trace", "@/s.txt", "-"},
                        "s.txt",
                        "out.txt",
                        "the script on standard input and the trace \"@/s.txt\""},
        StreamClashCase{"TheScriptOnStandardInputAsTheSettings",
                        {"--settings", "@/s.txt", "-"},
                        "s.txt",
                        "out.txt",
                        "the script on standard input and the settings file \"@/s.txt\""},
        StreamClashCase{"TheLogAsTheTrace",
                        {"--trace", "@/o.txt", "@/s.txt"},
                        nullptr,
                        "o.txt",
                        "the log on standard output and the trace \"@/o.txt\""}
#if !defined(_WIN32)
        ,
        StreamClashCase{"TheLogAsTheTraceThroughItsDevice",
                        {"--trace", "/dev/stdout", "@/s.txt"},
                        nullptr,
                        "o.txt",
                        "the log on standard output and the trace \"/dev/stdout\""},
        StreamClashCase{"TheLogAsATableThroughItsDescriptor",
                        {"--csv", "/proc/self/fd/1", "@/s.txt"},
                        nullptr,
                        "o.txt",
                        "the log on standard output and the table \"/proc/self/fd/1\""}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

using StandardStreamsTest = SimulatorTest;

TEST_F(StandardStreamsTest, ADeviceOnStandardInputIsNoTerminal) {
  // Standard input is the system's empty device: a script of no lines, with no welcome.
  support::ChildProcess run(support::simulatorProgram(), {"--no-timing", "-"}, folder / "out.txt",
                            folder / "err.txt");
  EXPECT_EQ(run.wait(), 0) << read("err.txt");
  EXPECT_EQ(lines(read("out.txt")), "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 0 errors\n");
}

#if !defined(_WIN32)

TEST_F(StandardStreamsTest, InputWithoutEndEndsAtTheLongestLine) {
  support::ChildProcess run(support::simulatorProgram(), {"--no-timing", "-"}, folder / "out.txt",
                            folder / "err.txt", "/dev/zero");
  EXPECT_EQ(run.wait(), 1) << read("err.txt");
  EXPECT_EQ(read("out.txt"),
            "<stdin>:1: error: the line is longer than 1 MiB; the rest of the lines are not run\n"
            "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 1 error\n");
}

TEST_F(StandardStreamsTest, AReadThatFailsIsAnErrorNotTheEnd) {
  // A folder opens for reading, and every read of it fails.
  std::filesystem::create_directory(folder / "dir");
  support::ChildProcess run(support::simulatorProgram(), {"--no-timing", "-"}, folder / "out.txt",
                            folder / "err.txt", folder / "dir");
  EXPECT_EQ(run.wait(), 1) << read("err.txt");
  EXPECT_NE(read("out.txt").find("<stdin>:1: error: cannot read standard input: Is a directory; "
                                 "the rest of the lines are not run\n"),
            std::string::npos)
      << read("out.txt");
}

/// Reads the file through `read` until it holds `text`; false when it did not within a long
/// while.
bool waitUntilHolds(const std::function<std::string()>& read, const std::string& text) {
  for (int wait = 0; wait < 3000; ++wait) {
    if (read().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(StandardStreamsTest, SigtermEndsAReadThatWaitsAndTheSettingsAreSaved) {
  ASSERT_EQ(mkfifo(path("in").c_str(), 0600), 0);
  // Open for writing and reading, so that the child's open finds a writer and never an end.
  const int writer = ::open(path("in").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  support::ChildProcess run(support::simulatorProgram(),
                            {"--no-timing", "--settings", path("s.cfg"), "-"}, folder / "out.txt",
                            folder / "err.txt", folder / "in");
  const std::string lines = "tolvek_x_size 1234\nsim_echo reading on\n";
  ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  EXPECT_TRUE(waitUntilHolds([this] { return read("out.txt"); }, "reading on\n"));
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), 1) << read("err.txt");
  ::close(writer);
  EXPECT_NE(read("out.txt").find("error: stopped by SIGTERM; the rest of the lines are not run\n"),
            std::string::npos)
      << read("out.txt");
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1234\"\n");
}

TEST_F(StandardStreamsTest, AReaderThatGoesAwayEndsTheRunInOrder) {
  // Far more log than a pipe holds, so that the run is still writing when the reader goes.
  std::string script = "tolvek_x_size 1234\n";
  const std::string padding(80, 'x');
  for (int i = 0; i < 5000; ++i) script += "sim_echo " + padding + "\n";
  write("s.txt", script);
  ASSERT_EQ(mkfifo(path("out").c_str(), 0600), 0);
  // The reader is there before the child opens the pipe, as with tolvek-sim ... | head -1.
  const int reader = ::open(path("out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  support::ChildProcess run(
      support::simulatorProgram(),
      {"--no-timing", "--settings", path("s.cfg"), "--trace", path("t.jsonl"), path("s.txt")},
      folder / "out", folder / "err.txt");
  fcntl(reader, F_SETFL, 0);
  char first[64];
  EXPECT_GT(::read(reader, first, sizeof first), 0);
  ::close(reader);
  EXPECT_EQ(run.wait(), 3) << read("err.txt");
  EXPECT_EQ(read("err.txt"), "tolvek-sim: cannot write the log to standard output: Broken pipe\n");
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1234\"\n");
  EXPECT_TRUE(read("t.jsonl").ends_with("{\"tick\":0,\"event\":\"unload\"}\n")) << "a whole trace";
}

#endif

}  // namespace
}  // namespace tolvek::test
