// tolvek-sim at a terminal: the real program on a pseudo-terminal, typed at as a person
// would, with the keys a terminal sends.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "tests/support/ControlSequence.h"

namespace tolvek::test {
namespace {

constexpr const char* kUp = "\x1b[A";
constexpr const char* kCtrlC = "\x03";
constexpr const char* kCtrlD = "\x04";
constexpr const char* kCtrlU = "\x15";
constexpr const char* kCtrlR = "\x12";
constexpr const char* kCtrlE = "\x05";
constexpr const char* kPrompt = "tolvek-sim> ";
constexpr const char* kLeaveOffer = "(press Ctrl-C again or Ctrl-D to leave)";

/// tolvek-sim running on a pseudo-terminal of its own, in a folder that is also its home.
class Terminal {
 public:
  Terminal(const std::filesystem::path& folder, const std::filesystem::path& stateHome,
           const std::vector<std::string>& args, unsigned short columns = 120,
           unsigned short rows = 40) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("HOME", folder.c_str(), 1);
      setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv{const_cast<char*>(TOLVEK_SIM_PROGRAM)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      // The whole process group, which the program leads on its terminal: its child that
      // loads the plug-in first goes too, and writes no more in the test's folder.
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0; }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  /// Reads until what came since the last text waited for holds `text`; false when it did
  /// not come, for all the program wrote, within a long while.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      if (const auto found = output_.find(text, seen_); found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
  }

  /// Waits for the prompt, and then for the line editor to read keys one by one: until
  /// then, a key that the terminal itself handles (Ctrl-D) would not reach it. False when
  /// either did not come within a long while.
  bool waitForPrompt() { return waitFor(kPrompt) && waitForKeys(); }

  /// Waits for the line editor to read keys one by one, after its prompt.
  bool waitForKeys() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    termios mode{};
    while (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      poll(nullptr, 0, 10);
    }
    return true;
  }

  /// The exit status once the program ends, reading what it still writes; -1 when it did
  /// not end normally, or not within a long while (it is killed then).
  int exitStatus() {
    while (readSome()) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) kill(pid_, SIGKILL);
      poll(nullptr, 0, 10);
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /// What came since the last text waited for, up to the next `text`, which is waited for.
  std::string until(const std::string& text) {
    const std::size_t from = seen_;
    if (!waitFor(text)) return "";
    return output_.substr(from, seen_ - text.size() - from);
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  /// Waits a little for output; false once the terminal is closed or a long while passed.
  bool readSome() {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) return false;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
  std::size_t seen_ = 0;
};

/// How often `text` occurs in `output`.
std::size_t count(const std::string& output, const std::string& text) {
  std::size_t n = 0;
  for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

class TerminalTest : public SimulatorTest {
 protected:
  std::filesystem::path stateHome() const { return folder / "state"; }
};

TEST_F(TerminalTest, ArrowUpRecallsTheLastLineAlsoInTheNextSession) {
  {
    Terminal terminal(folder, stateHome(), {"-"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
    terminal.type("sim_echo one two\r");
    ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
    terminal.type(std::string(kUp) + "\r");
    ASSERT_TRUE(terminal.waitFor("\none two\r")) << terminal.output();
    ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
    terminal.type(kCtrlD);
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
  }
  Terminal next(folder, stateHome(), {"-"});
  ASSERT_TRUE(next.waitForPrompt()) << next.output();
  next.type(std::string(kUp) + "\r");
  ASSERT_TRUE(next.waitFor("\none two\r")) << next.output();
  next.type("exit\r");
  EXPECT_EQ(next.exitStatus(), 0) << next.output();
}

// Ctrl-R searches the history, newest first, under a prompt that says what it does.
TEST_F(TerminalTest, CtrlRSearchesTheHistoryAndRunsOrGivesBackTheLine) {
  Terminal terminal(folder, stateHome(), {"-"});
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  for (const char* line : {"sim_echo apple one\r", "sim_echo banana\r", "sim_echo apple two\r"}) {
    terminal.type(line);
    ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  }
  terminal.type(std::string(kCtrlR) + "app");
  ASSERT_TRUE(terminal.waitFor("(history search) 'app': sim_echo apple two")) << terminal.output();
  terminal.type(kCtrlR);
  ASSERT_TRUE(terminal.waitFor("(history search) 'app': sim_echo apple one")) << terminal.output();
  // No older match: the last one stays, and Enter runs it.
  terminal.type(kCtrlR);
  ASSERT_TRUE(terminal.waitFor("(history search, no match) 'app': sim_echo apple one"))
      << terminal.output();
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor("\napple one\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  // Esc and Ctrl-G give back the line as it was; another control key keeps the line found.
  terminal.type(std::string("sim_echo kept") + kCtrlR + "ban");
  ASSERT_TRUE(terminal.waitFor("(history search) 'ban': sim_echo banana")) << terminal.output();
  terminal.type("\x1b");
  ASSERT_TRUE(terminal.waitFor("tolvek-sim> sim_echo kept")) << terminal.output();
  terminal.type(std::string(kCtrlR) + "xyz\x07\r");
  ASSERT_TRUE(terminal.waitFor("\nkept\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type(std::string(kCtrlR) +
                "banan\x7f\x7f"
                "a" +
                kCtrlE + " split\r");
  ASSERT_TRUE(terminal.waitFor("\nbanana split\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  // An arrow key keeps the line found and moves in it, rather than typing its sequence.
  terminal.type(std::string(kCtrlR) + "ban");
  ASSERT_TRUE(terminal.waitFor("(history search) 'ban': sim_echo banana split"))
      << terminal.output();
  terminal.type("\x1b[DX\r");
  ASSERT_TRUE(terminal.waitFor("\nbanana spliXt\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  // Ctrl-C drops the search with the line, as it drops a line being typed.
  terminal.type(std::string(kCtrlR) + "two");
  ASSERT_TRUE(terminal.waitFor("(history search) 'two': sim_echo apple two")) << terminal.output();
  terminal.type(kCtrlC);
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("exit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
}

TEST_F(TerminalTest, TabCompletesANameAndListsTheChoices) {
  Terminal terminal(folder, stateHome(), {"-"});
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("tolvek_bou\t\r");
  EXPECT_TRUE(terminal.waitFor("tolvek_bouncyness \"1.0\"")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("tolvek_x_s\t");
  EXPECT_TRUE(terminal.waitFor("tolvek_x_size   tolvek_x_speed")) << terminal.output();
  // The words a command or a switch takes complete too.
  terminal.type(std::string(kCtrlU) + "sim_world o\t\r");
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_world\r");
  EXPECT_TRUE(terminal.waitFor("sim_world open\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("tolvek_moving \t");
  EXPECT_TRUE(terminal.waitFor("\n0  1\r\n")) << terminal.output();
  terminal.type(std::string(kCtrlU) + "quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
}

TEST_F(TerminalTest, CtrlCStopsALongTickAndThePromptComesBack) {
  Terminal terminal(folder, stateHome(), {"-"});
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_tick 1000000000\r");
  // The progress line comes once the ticks have run for a second.
  ASSERT_TRUE(terminal.waitFor(" of 1000000000 ticks, ")) << terminal.output();
  ASSERT_TRUE(terminal.waitFor(" s left")) << terminal.output();
  terminal.type(kCtrlC);
  EXPECT_TRUE(terminal.waitFor("sim_tick: stopped by Ctrl-C after ")) << terminal.output();
  EXPECT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo still here\r");
  EXPECT_TRUE(terminal.waitFor("\nstill here\r")) << terminal.output();
  // Ctrl-C while typing drops the line.
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo dropped");
  ASSERT_TRUE(terminal.waitFor("dropped")) << terminal.output();
  terminal.type(kCtrlC);
  EXPECT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
  EXPECT_EQ(count(terminal.output(), "\ndropped"), 0u) << terminal.output();
}

/// A way to leave a typed session, at the console or beside a live page, and the exit status
/// it gives.
struct WayOut {
  const char* name;
  bool served;       ///< --serve: the terminal beside the page
  std::string keys;  ///< typed at the prompt; empty to send `signal` instead
  int signal;
  int status;
  friend void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }
};

class LeavingTheTerminal : public TerminalTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(LeavingTheTerminal, SavesTheSettingsAndClosesTheTrace) {
  const WayOut& way = GetParam();
  std::vector<std::string> args{"--settings", path("s.cfg"), "--trace", path("t.jsonl")};
  if (way.served) {
    args.insert(args.end(), {"--serve", "--port", "0"});
  } else {
    args.emplace_back("-");
  }
  Terminal terminal(folder, stateHome(), args);
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  // A typo is answered at the prompt; it leaves the exit status alone.
  terminal.type("tolvek_x_sise 1234\r");
  ASSERT_TRUE(terminal.waitFor("did you mean tolvek_x_size?")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("tolvek_x_size 1234\r");
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  if (way.keys.empty()) {
    kill(terminal.pid(), way.signal);
  } else {
    terminal.type(way.keys);
  }
  EXPECT_EQ(terminal.exitStatus(), way.status) << terminal.output();
  EXPECT_EQ(count(terminal.output(), "error:"), 1u) << terminal.output();
  EXPECT_NE(terminal.output().find(" 1 error"), std::string::npos) << terminal.output();
  EXPECT_NE(read("s.cfg").find("tolvek_x_size \"1234\"\n"), std::string::npos) << read("s.cfg");
  EXPECT_TRUE(read("t.jsonl").ends_with("\"event\":\"unload\"}\n"));
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTheTerminal,
                         ::testing::Values(WayOut{"CtrlD", false, kCtrlD, 0, 0},
                                           WayOut{"Exit", false, "exit\r", 0, 0},
                                           WayOut{"Sigterm", false, "", SIGTERM, 0},
                                           WayOut{"Sighup", false, "", SIGHUP, 0},
                                           WayOut{"ServedCtrlD", true, kCtrlD, 0, 0},
                                           WayOut{"ServedExit", true, "exit\r", 0, 0},
                                           WayOut{"ServedSigterm", true, "", SIGTERM, 0},
                                           WayOut{"ServedSighup", true, "", SIGHUP, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class CtrlCAtThePrompt : public TerminalTest, public ::testing::WithParamInterface<bool> {};

// Ctrl-C as Node's REPL takes it: it drops what is typed; on an empty line it offers to
// leave, and a second one leaves, unless something was typed between.
TEST_P(CtrlCAtThePrompt, DropsTheLineAndLeavesWhenPressedTwice) {
  const bool served = GetParam();
  Terminal terminal(
      folder, stateHome(),
      served ? std::vector<std::string>{"--serve", "--port", "0"} : std::vector<std::string>{"-"});
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo dropped");
  ASSERT_TRUE(terminal.waitFor("dropped")) << terminal.output();
  terminal.type(kCtrlC);
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type(kCtrlC);
  ASSERT_TRUE(terminal.waitFor(kLeaveOffer)) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo kept\r");
  ASSERT_TRUE(terminal.waitFor("\nkept\r")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type(kCtrlC);
  ASSERT_TRUE(terminal.waitFor(kLeaveOffer)) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type(kCtrlC);
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
  EXPECT_EQ(count(terminal.output(), kLeaveOffer), 2u) << terminal.output();
  EXPECT_EQ(count(terminal.output(), "\ndropped"), 0u) << terminal.output();
  EXPECT_NE(terminal.output().find("summary: "), std::string::npos) << terminal.output();
  EXPECT_EQ(terminal.output().find("error:"), std::string::npos) << terminal.output();
}

INSTANTIATE_TEST_SUITE_P(Where, CtrlCAtThePrompt, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BesideThePage" : "Console"; });

TEST_F(TerminalTest, CtrlCEndsAScriptAsAnErrorAndKeepsItsFiles) {
  write("script.txt", "tolvek_x_size 1234\nsim_tick 1000000000\nsim_tick 1\n");
  Terminal terminal(folder, stateHome(),
                    {"--settings", path("s.cfg"), "--trace", path("t.jsonl"), "script.txt"});
  ASSERT_TRUE(terminal.waitFor(" s left")) << terminal.output();
  terminal.type(kCtrlC);
  EXPECT_EQ(terminal.exitStatus(), 1) << terminal.output();
  EXPECT_NE(terminal.output().find("script.txt:2: error: stopped by Ctrl-C; the rest of the "
                                   "lines are not run"),
            std::string::npos)
      << terminal.output();
  EXPECT_NE(read("s.cfg").find("tolvek_x_size \"1234\"\n"), std::string::npos) << read("s.cfg");
  EXPECT_TRUE(read("t.jsonl").ends_with("\"event\":\"unload\"}\n"));
}

/// The widest of the lines of `text`, whose lines end with "\r\n".
std::size_t widestLine(const std::string& text) {
  std::size_t widest = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    widest = std::max(widest, end - start);
  }
  return widest;
}

/// `text` without the terminal's control sequences (ESC [ ... letter) and carriage returns
/// that redraw a line: what a person sees of it, line by line.
std::string withoutRedrawing(const std::string& text) {
  std::string seen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t end = support::controlSequenceEnd(text, i); end != std::string::npos) {
      i = end;
    } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
      seen += "\r\n";
    } else {
      seen += text[i];
    }
  }
  return seen;
}

// Beside a live page the log's lines come while a line is typed: they go above it, broken to
// the terminal's width, and the prompt and the half-typed line are drawn again below them.
TEST_F(TerminalTest, LinesThatComeWhileTypingGoAboveThePrompt) {
  write("drop.txt", "tolvek_place\nsim_gravity 400\nsim_ball 0 0 1900 0 0 0\n");
  Terminal terminal(folder, stateHome(), {"--serve", "--port", "0", "drop.txt"}, 80);
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo half");
  ASSERT_TRUE(terminal.waitFor("ball bounced off +Z: velocity")) << terminal.output();
  ASSERT_TRUE(terminal.waitFor("\n    ")) << "the bounce's line, broken: " << terminal.output();
  ASSERT_TRUE(terminal.waitFor("tolvek-sim> sim_echo half")) << terminal.output();
  terminal.type(" done\r");
  ASSERT_TRUE(terminal.waitFor("\nhalf done\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("exit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
  const std::string seen = withoutRedrawing(terminal.output());
  EXPECT_LE(widestLine(seen), 80u) << seen;
  EXPECT_EQ(seen.find("sim_echo halftick"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\n    centre (0, 0, 517)\r\n"), std::string::npos) << seen;
}

// What a person meets first: plain tolvek-sim at an 80-column terminal.
TEST_F(TerminalTest, ANewcomersFirstMinutesKeepTheSession) {
  write("long.txt", "sim_tick 1000000000\nsim_echo not run\n");
  Terminal terminal(folder, stateHome(), {}, 80, 24);
  ASSERT_TRUE(terminal.started());
  const std::string beforePrompt = terminal.until(kPrompt);
  EXPECT_NE(beforePrompt.find("type help, or exit (Ctrl-D) to leave"), std::string::npos)
      << "the welcome comes before the first prompt: " << terminal.output();
  EXPECT_LE(widestLine(beforePrompt), 80u) << beforePrompt;
  ASSERT_TRUE(terminal.waitForKeys()) << terminal.output();

  // A path that cannot be written is the line's error; the session goes on.
  terminal.type("sim_svg /no/such/folder/a.svg\r");
  EXPECT_TRUE(
      terminal.waitFor("error: sim_svg: cannot write the picture \"/no/such/folder/a.svg\""))
      << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_svg a.svg\r");
  EXPECT_TRUE(terminal.waitFor("picture: a.svg\r\n")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_svg a.svg\r");
  EXPECT_TRUE(terminal.waitFor("picture: a.svg\r\n")) << "written again: " << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();

  terminal.type("help\r");
  const std::string help = terminal.until(kPrompt);
  EXPECT_NE(help.find("tolvek_bouncyness"), std::string::npos) << help;
  EXPECT_LE(widestLine(help), 80u) << help;
  EXPECT_GT(widestLine(help), 70u) << "help uses the width it has: " << help;
  EXPECT_LE(count(help, "\r\n"), 23u) << "help and the prompt fit on the screen: " << help;
  ASSERT_TRUE(terminal.waitForKeys()) << terminal.output();
  terminal.type("help bounce\r");
  EXPECT_NE(terminal.until(kPrompt).find("  tolvek_bouncyness "), std::string::npos)
      << terminal.output();

  // Ctrl-C stops a file being sourced, and the prompt comes back.
  ASSERT_TRUE(terminal.waitForKeys()) << terminal.output();
  terminal.type("source long.txt\r");
  ASSERT_TRUE(terminal.waitFor(" s left")) << terminal.output();
  terminal.type(kCtrlC);
  EXPECT_TRUE(terminal.waitFor("the rest of long.txt is not run")) << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0)
      << "the unwritable picture was answered at the prompt: " << terminal.output();
  EXPECT_EQ(count(terminal.output(), "not run\r\n"), 1u) << terminal.output();
  // The summary of the ticks run, with their rate, longer than a line: broken to it too.
  const std::string seen = withoutRedrawing(terminal.output());
  const std::string summary = seen.substr(std::min(seen.rfind("summary: "), seen.size()));
  EXPECT_LE(widestLine(summary), 80u) << summary;
}

TEST_F(TerminalTest, AHistoryThatCannotBeKeptIsAWarning) {
  write("state", "a file where the history's folder would be");
  Terminal terminal(folder, stateHome(), {"-"});
  EXPECT_TRUE(
      terminal.waitFor("tolvek-sim: warning: the history is not kept: cannot make the "
                       "folder"))
      << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
}

/// A history file that is no regular file, made by `make` at the path given.
struct OddHistory {
  const char* name;
  void (*make)(const std::filesystem::path& path);
  const char* what;  ///< how the warning names it
  friend void PrintTo(const OddHistory& h, std::ostream* os) { *os << h.name; }
};

class OddHistories : public TerminalTest, public ::testing::WithParamInterface<OddHistory> {};

TEST_P(OddHistories, AreToldAndThePromptComesWithoutWaiting) {
  const std::filesystem::path history = stateHome() / "tolvek-sim" / "history";
  std::filesystem::create_directories(history.parent_path());
  GetParam().make(history);
  Terminal terminal(folder, stateHome(), {"-"});
  EXPECT_TRUE(terminal.waitFor("tolvek-sim: warning: the history is not kept: \"" +
                               history.string() + "\": " + GetParam().what))
      << terminal.output();
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_echo typed\r");
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddHistories,
                         ::testing::Values(OddHistory{"Fifo",
                                                      [](const std::filesystem::path& path) {
                                                        mkfifo(path.c_str(), 0600);
                                                      },
                                                      "it is a FIFO"},
                                           OddHistory{"Folder",
                                                      [](const std::filesystem::path& path) {
                                                        std::filesystem::create_directory(path);
                                                      },
                                                      "it is a folder"},
                                           OddHistory{"Device",
                                                      [](const std::filesystem::path& path) {
                                                        std::filesystem::create_symlink("/dev/zero",
                                                                                        path);
                                                      },
                                                      "it is a device"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, BytesThatAreNoUtf8AreShownEscapedAndKeptAsTyped) {
  std::filesystem::create_directory(folder / "names");
  for (const char* name : {"\xff\xfe"
                           "A.svg",
                           "\xff\xfe"
                           "B.svg",
                           "\x1b[31mred.svg"}) {
    write(std::string("names/") + name, "x");
  }
  Terminal terminal(folder, stateHome(), {"-"});
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  // The list shows every byte, escaped as the log escapes them: no colour, nothing lost.
  terminal.type("sim_svg names/\t");
  EXPECT_TRUE(terminal.waitFor("\\x1b[31mred.svg")) << terminal.output();
  EXPECT_NE(terminal.output().find("\\xff\\xfe"
                                   "A.svg"),
            std::string::npos)
      << terminal.output();
  EXPECT_EQ(terminal.output().find("\x1b[31m"), std::string::npos) << terminal.output();
  // Completed from bytes that are no UTF-8, and written under the name as typed.
  terminal.type(std::string(kCtrlU) +
                "sim_svg names/\xff\xfe"
                "B\t\r");
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("sim_svg \xff\xfe.svg\r");
  ASSERT_TRUE(terminal.waitForPrompt()) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.output();
  EXPECT_TRUE(read("names/\xff\xfe"
                   "B.svg")
                  .starts_with("<"))
      << read(
             "names/\xff\xfe"
             "B.svg");
  EXPECT_TRUE(read("\xff\xfe.svg").starts_with("<")) << terminal.output();
  // The log names it as the list shows it.
  EXPECT_NE(terminal.output().find("picture: \\xff\\xfe.svg\r\n"), std::string::npos)
      << terminal.output();
}

}  // namespace
}  // namespace tolvek::test
