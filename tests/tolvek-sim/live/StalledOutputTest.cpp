// A served session whose standard output stops being read, a pipe or a terminal: the ticks,
// the pages and the signals go on, and the reader is told what was dropped when it reads
// again; and Ctrl-C ends a session whose standard output is no terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServedSession.h"
#include "SimulatorFixture.h"
#include "support/ChildProcess.h"
#include "tests/support/ControlSequence.h"

namespace tolvek::test {
namespace {

using server_test::Client;
using server_test::Failure;
using Clock = std::chrono::steady_clock;

/// How long a wait for the program lasts at most: long enough for the sanitizers on a
/// loaded two-core machine. A wait that is met returns at once.
constexpr std::chrono::seconds kPatience{90};

/// True once `test` holds, polled until a long while has passed.
bool eventually(const std::function<bool()>& test) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (!test()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

/// The port that process `pid` listens on at 127.0.0.1, from its sockets and the system's
/// table of them; 0 while it listens on none.
std::uint16_t listeningPort(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::set<std::string> sockets;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", failed)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
    if (target.starts_with("socket:[")) sockets.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream table(process + "/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >>
        timeout >> inode;
    // 0A: listening.
    if (state == "0A" && local.starts_with("0100007F:") && sockets.contains(inode)) {
      return static_cast<std::uint16_t>(std::stoi(local.substr(9), nullptr, 16));
    }
  }
  return 0;
}

/// Where the program's standard streams go.
enum class Streams {
  Pipe,              ///< output to a pipe, input the empty device, errors to a file
  Terminal,          ///< all three on a pseudo-terminal
  TerminalIntoPipe,  ///< input a pseudo-terminal, output a pipe: tolvek-sim | tee
};

/// tolvek-sim as a process of its own, whose standard output the test reads only when it
/// chooses; killed when the object goes, however the test ended.
class Program {
 public:
  Program(const std::filesystem::path& folder, Streams streams,
          const std::vector<std::string>& args) {
    const std::string program = support::simulatorProgram().string();
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string errors = (folder / "err.txt").string();
    const auto start = [&] {
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("HOME", folder.c_str(), 1);
      setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execv(argv[0], argv.data());
      _exit(127);
    };
    if (streams == Streams::Terminal) {
      winsize size{};
      size.ws_row = 40;
      size.ws_col = 120;
      pid_ = forkpty(&output_, nullptr, nullptr, &size);
      if (pid_ == 0) start();
      terminal_ = output_;
      return;
    }
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    int typedEnd = -1;
    if (streams == Streams::TerminalIntoPipe &&
        openpty(&terminal_, &typedEnd, nullptr, nullptr, nullptr) != 0) {
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int input = typedEnd >= 0 ? typedEnd : ::open("/dev/null", O_RDONLY);
      const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || error < 0 || dup2(input, 0) < 0 || dup2(pipeEnds[1], 1) < 0 ||
          dup2(error, 2) < 0) {
        _exit(126);
      }
      start();
    }
    ::close(pipeEnds[1]);
    if (typedEnd >= 0) ::close(typedEnd);
    output_ = pipeEnds[0];
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
    if (terminal_ >= 0 && terminal_ != output_) ::close(terminal_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0 && output_ >= 0; }
  pid_t pid() const { return pid_; }
  /// What the test read of its standard output so far.
  const std::string& output() const { return read_; }

  /// Reads its standard output until what was read holds `text` after `from`; false when
  /// it did not come within a long while, or the output ended first.
  bool readUntil(const std::string& text, std::size_t from = 0) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    // Only what came since is looked through: the output may be tens of megabytes.
    while (read_.find(text, from) == std::string::npos) {
      from = std::max(from, read_.size() - std::min(read_.size(), text.size()));
      if (Clock::now() > deadline || !readSome(deadline)) return false;
    }
    return true;
  }
  /// Waits until its line editor reads keys one by one, having drawn its prompt; false
  /// when it did not within a long while.
  bool waitForKeys() {
    return eventually([this] {
      termios mode{};
      return tcgetattr(terminal_, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
    });
  }
  /// Closes the test's end of its standard output, as a reader that went away does.
  void closeOutput() {
    ::close(output_);
    output_ = -1;
  }
  /// Types `keys` on its terminal.
  void type(const std::string& keys) {
    ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  /// Waits for it to end without reading its output, then reads what it left there: its
  /// exit status, or -1 when it did not end normally within a long while (it is killed).
  int exitStatus() {
    const Clock::time_point deadline = Clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      poll(nullptr, 0, 10);
    }
    status_ = status;
    while (readSome(Clock::now() + std::chrono::seconds(5))) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  /// Reads what comes until `deadline`; false once the output ended or nothing came.
  bool readSome(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{output_, POLLIN, 0};
    if (output_ < 0) return false;
    if (poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) {
      return false;
    }
    char buffer[1 << 16];
    const ssize_t count = ::read(output_, buffer, sizeof buffer);
    if (count <= 0) return false;
    read_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  pid_t pid_ = -1;
  int output_ = -1;    ///< its standard output's other end
  int terminal_ = -1;  ///< its terminal's other end, when it has one
  std::optional<int> status_;
  std::string read_;
};

constexpr int kFloodLines = 4000;  ///< lines of the file sourced
constexpr int kFloodTimes = 4;     ///< times it is sourced: 48 MB of log, past the queue's 32 MiB

/// `text` as a person sees it, line by line: without the terminal's control sequences (ESC
/// [ ... letter), a carriage return that redraws a line ending it, and without the prompt
/// that the line editor draws again below what comes while it waits.
std::string seenLines(const std::string& text) {
  std::string seen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t end = support::controlSequenceEnd(text, i); end != std::string::npos) {
      i = end;
    } else if (text[i] == '\r') {
      seen += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      seen += text[i];
    }
  }
  std::string lines;
  std::istringstream in(seen);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line != "tolvek-sim> ") lines += line + '\n';
  }
  return lines;
}

/// What is wrong with `text`, the log of the flood up to the greeting as seenLines gives it: the
/// flood's lines in order ("flood-N-xxx...", the file's lines again and again, then "picture:
/// done.svg"), each shown or counted by a line that tells of lines not shown, in its place; empty
/// when nothing is. `dropped` counts the lines told of.
std::string floodProblem(const std::string& text, std::int64_t& dropped) {
  const std::string told = " not shown while standard output was not read";
  const std::int64_t lines = std::int64_t{kFloodLines} * kFloodTimes;
  std::int64_t next = 0;  // the flood's line due next, from 0; `lines` is the picture's
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("flood-")) {
      if (next >= lines || std::stol(line.substr(6)) != next % kFloodLines + 1) {
        return line.substr(0, 12) + " came as line " + std::to_string(next) + " of the flood";
      }
      ++next;
    } else if (line.starts_with("\xe2\x80\xa6 ") && line.ends_with(told)) {
      const std::int64_t count = std::stol(line.substr(4));
      if (line !=
          "\xe2\x80\xa6 " + std::to_string(count) + (count == 1 ? " line" : " lines") + told) {
        return "a count told wrongly: " + line;
      }
      next += count;
      dropped += count;
    } else if (line == "picture: done.svg") {
      if (next != lines) return "the picture's line came as line " + std::to_string(next);
      ++next;
    } else {
      return "a line not of the flood: " + line.substr(0, 80);
    }
  }
  if (next != lines + 1) return "the lines shown and told of are " + std::to_string(next);
  return "";
}

class StalledOutput : public SimulatorTest, public ::testing::WithParamInterface<Streams> {};

// A reader that stops reading, as `tolvek-sim --serve | (head -1; sleep 45)` or a terminal
// whose window takes nothing: the session runs on, its pages served, and SIGTERM ends it.
TEST_P(StalledOutput, HoldsUpNeitherTheSessionNorItsEnd) {
  std::string flood;
  for (int i = 1; i <= kFloodLines; ++i) {
    flood += "sim_echo flood-" + std::to_string(i) + "-" + std::string(3000, 'x') + "\n";
  }
  write("flood.txt", flood);
  std::string start = "tolvek_x_size 1234\n";
  for (int i = 0; i < kFloodTimes; ++i) start += "source flood.txt\n";
  write("start.txt", start + "sim_svg done.svg\n");
  Program program(
      folder, GetParam(),
      {"--serve", "--port", "0", "--no-timing", "--settings", path("s.cfg"), path("start.txt")});
  ASSERT_TRUE(program.started());
  // The script runs to its end with nothing read, and the page is served.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder / "done.svg"); }))
      << read("err.txt");
  std::uint16_t served = 0;
  ASSERT_TRUE(eventually([&] { return (served = listeningPort(program.pid())) != 0; }));
  const std::string answer = server_test::rawExchange(
      served, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served) +
                  "\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);

  // Read again: what stayed, the count of what did not, and the page's address.
  ASSERT_TRUE(program.readUntil("/#token=")) << program.output().substr(0, 2000);
  ASSERT_TRUE(program.readUntil("\n", program.output().find("/#token=")));
  const std::string shown = seenLines(program.output());
  const std::size_t greeting = shown.find("open http://");
  ASSERT_NE(greeting, std::string::npos);
  std::int64_t dropped = 0;
  EXPECT_EQ(floodProblem(shown.substr(0, greeting), dropped), "");
  EXPECT_GT(dropped, 0) << "the flood is longer than the queue holds";
  std::smatch found;
  const std::string rest = shown.substr(greeting);
  ASSERT_TRUE(std::regex_search(
      rest, found, std::regex(R"(open http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{32}))")));
  const auto port = static_cast<std::uint16_t>(std::stoi(found[1]));
  EXPECT_EQ(port, served);
  // A terminal's line editor waits for keys, its prompt drawn, before nothing reads.
  if (GetParam() == Streams::Terminal) {
    ASSERT_TRUE(program.readUntil("tolvek-sim> ", greeting)) << rest;
    ASSERT_TRUE(program.waitForKeys());
  }
  const std::string host = "127.0.0.1:" + std::string(found[1]);
  const server_test::Handshake handshake{host, "http://" + host, "tolvek, token-" + found[2].str()};

  // Nothing reads any more: a page's lines make far more log than a pipe or a terminal holds.
  Client page(port);
  ASSERT_FALSE(page.open(handshake));
  ASSERT_TRUE(page.readType("hello"));
  for (int i = 1; i <= 10; ++i) {
    page.send(R"({"type":"line","text":"sim_echo page-)" + std::to_string(i) + " " +
              std::string(20000, 'y') + "\"}");
  }
  bool ran = false;
  std::int64_t tick = -1;
  std::int64_t firstTick = -1;
  // Their lines run, and the ticks go on a second past them.
  while (!ran || tick < firstTick + 120) {
    Failure failure;
    const std::optional<std::string> message = page.read(failure);
    ASSERT_TRUE(message) << failure.message;
    if (message->starts_with(R"({"type":"log")") &&
        message->find("\"page-10 y") != std::string::npos) {
      ran = true;
    }
    if (message->starts_with(R"({"type":"frame")")) {
      tick = server_test::tickOf(*message);
      if (ran && firstTick < 0) firstTick = tick;
    }
  }
  Client another(port);
  ASSERT_FALSE(another.open(handshake));
  EXPECT_TRUE(another.readType("hello")) << "a new page is greeted";

  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.exitStatus(), 0) << read("err.txt");
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1234\"\n");
}

INSTANTIATE_TEST_SUITE_P(Readers, StalledOutput,
                         ::testing::Values(Streams::Pipe, Streams::Terminal), [](const auto& info) {
                           return info.param == Streams::Pipe ? "Pipe" : "Terminal";
                         });

class CtrlCWithOutputElsewhere : public SimulatorTest,
                                 public ::testing::WithParamInterface<bool> {};

// With standard output a pipe (tolvek-sim --serve | tee log) no prompt is in sight to come
// back to: Ctrl-C ends the session in order, served or typed at the console.
TEST_P(CtrlCWithOutputElsewhere, EndsTheSessionInOrder) {
  const bool served = GetParam();
  std::vector<std::string> args{"--no-timing", "--settings", path("s.cfg")};
  if (served) args.insert(args.end(), {"--serve", "--port", "0"});
  Program program(folder, Streams::TerminalIntoPipe, args);
  ASSERT_TRUE(program.started());
  if (served) {
    ASSERT_TRUE(program.readUntil("/#token=")) << program.output() << read("err.txt");
  } else {
    ASSERT_TRUE(program.readUntil("tolvek-sim> ")) << program.output() << read("err.txt");
  }
  program.type("tolvek_x_size 1234\nsim_echo typed-done\n");
  ASSERT_TRUE(program.readUntil("typed-done\n")) << program.output();
  kill(program.pid(), SIGINT);
  EXPECT_EQ(program.exitStatus(), 0) << program.output() << read("err.txt");
  EXPECT_NE(program.output().find("\nstopped by Ctrl-C\nsummary: "), std::string::npos)
      << program.output();
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1234\"\n");
}

// The same Ctrl-C reaches the reader of the pipe, `tee`, which goes: the log's last lines have
// nowhere to go, which is no failure of the run's. The session ends as it would, its
// settings saved and its replay page written, and says nothing of a broken pipe.
TEST_P(CtrlCWithOutputElsewhere, ThatTakesItsReaderWithItIsNoFailure) {
  const bool served = GetParam();
  std::vector<std::string> args{"--no-timing", "--settings", path("s.cfg"), "--replay",
                                path("r.html")};
  if (served) args.insert(args.end(), {"--serve", "--port", "0"});
  Program program(folder, Streams::TerminalIntoPipe, args);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.readUntil(served ? "/#token=" : "tolvek-sim> "))
      << program.output() << read("err.txt");
  program.type("tolvek_x_size 1234\nsim_echo typed-done\n");
  // Idle from here, the session writes nothing more until the stop.
  ASSERT_TRUE(program.readUntil(served ? "typed-done\n" : "typed-done\ntolvek-sim> "))
      << program.output();
  program.closeOutput();
  kill(program.pid(), SIGINT);
  EXPECT_EQ(program.exitStatus(), 0) << read("err.txt");
  EXPECT_EQ(read("err.txt"), "");
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1234\"\n");
  EXPECT_NE(read("r.html").find("</html>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sessions, CtrlCWithOutputElsewhere, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Served" : "Console"; });

}  // namespace
}  // namespace tolvek::test
