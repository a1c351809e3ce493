// A session served live: ticks in real time, the lines of pages and the terminal run between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/live/FrameFeed.h"
#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/LiveClock.h"
#include "tolvek-sim/live/LiveNews.h"
#include "tolvek-sim/live/PageHandler.h"
#include "tolvek-sim/live/SessionMessages.h"
#include "tolvek-sim/live/TerminalReader.h"
#include "tolvek-sim/live/TickRate.h"
#include "tolvek-sim/live/Token.h"
#include "tolvek-sim/live/WebServer.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

/// A session served live: the real-time clock runs its ticks, the game's rate times the
/// speed, while the lines that pages and the terminal (TerminalReader) send run between
/// them, all on the session's thread (the one that calls next()). It is the session's line
/// source, so that Simulator::run runs its lines as typed ones, with their messages and
/// errors; the served commands (CommandDefinitions.h: sim_pause, sim_resume, sim_speed,
/// sim_stop), which it adds to the simulator's while it runs, it runs itself. Each frame
/// drawn goes to the pages (FrameFeed), with the news (LiveNews): the log's lines, the
/// settings that changed as the console tells, and the state.
class LiveSession final : public LineSource {
 public:
  /// How it serves.
  struct Setup {
    std::string address = "127.0.0.1";  ///< where to listen
    std::uint16_t port = 0;             ///< 0 for any free port
    /// The terminal's lines, read on a thread of their own, or null for none; shared with
    /// standard output's writer, which shows the log above the line being typed.
    std::shared_ptr<LineSource> terminal;
    /// Where the downloads' tokens come from: the system's random source but in tests.
    Token::RandomSource downloadRandom = Token::systemRandom;
  };

  /// Serves `simulator`, which must outlive it, its log's lines going to the pages too.
  /// Nothing, with `error` saying why, when the token cannot be made or the address not
  /// bound.
  static std::unique_ptr<LiveSession> start(Simulator& simulator, Setup setup, std::string& error);
  ~LiveSession() override;

  /// The page's address with its token: http://127.0.0.1:PORT/#token=DIGITS
  std::string address() const;
  const Listening& listening() const { return server_->listening(); }
  WebServer& server() { return *server_; }
  const Token& token() const { return token_; }

  /// Runs ticks as they fall due until a line comes from a page or the terminal, a stop is
  /// asked for (nothing then), or the session ended.
  std::optional<std::string> next() override;
  bool typed() const override { return true; }
  /// True beside a terminal's prompt: Ctrl-C is then its reader's.
  bool prompted() const override { return terminal_ && terminal_->terminal().prompted(); }
  const std::string& name() const override { return name_; }

  /// Tells the pages that the session ended, closes them and stops the terminal's reader.
  void end();

  /// The most ticks a page's sim_tick runs at once: more run in slices of kSliceTime each, between
  /// which the pages get their frames and their lines run.
  static constexpr std::int64_t kTicksAtOnce = 1200;
  static constexpr std::chrono::milliseconds kSliceTime{10};

  /// The names a line may start with: the session's and the live commands.
  std::vector<std::string> names() const;

  /// Serves `html` as the replay page for `page` to download, at an address of a token of
  /// its own (WebServer::serveDownload): the address, or nothing with `error` saying why it
  /// is not served: the random source failed, or the downloads not yet fetched hold all the
  /// room there is (the page may ask again).
  std::optional<std::string> offerReplay(ConnectionId page, std::string html, std::string& error);

 private:
  LiveSession(Simulator& simulator, Token token, Setup setup);

  /// Handles what came in until a line is to be run; nothing when none is.
  std::optional<std::string> takeLine();
  /// Runs the live command `name` with `args`, which fit its usage.
  CommandResult runLiveCommand(std::string_view name, const Arguments& args);
  /// Runs the ticks due and sends their frame.
  void runDueTicks();
  /// Takes the `count` ticks of a page's sim_tick over when they are more than kTicksAtOnce.
  bool takeTicks(std::int64_t count);
  /// Runs a slice of the sim_tick taken over, and sends its frame.
  void runSlice();
  /// Ends the sim_tick taken over, saying `how`.
  void endSlices(const std::string& how);
  /// Sends the news, and the state when it changed or `stateDue`.
  void sendNews(bool stateDue);
  /// The state as the pages see it now.
  LiveState state() const;
  /// The hello message of the session now.
  std::string hello() const;
  /// The line that ran was typed: the terminal may prompt again.
  void typedLineRan();

  Simulator& simulator_;
  Token token_;  ///< what opens the socket
  Setup setup_;
  Inbox inbox_;                               ///< what comes from the I/O thread and the terminal
  std::unique_ptr<WebServer> server_;         ///< the I/O thread and the pages
  PageHandler handler_;                       ///< the pages' messages, understood
  LiveClock clock_;                           ///< when ticks are due
  std::string scene_;                         ///< the scene's constants, for each hello
  FrameFeed frames_;                          ///< the frames, as the pages get them
  LiveNews news_;                             ///< the rest the pages are told
  TickRate rate_;                             ///< the ticks run a second
  std::unique_ptr<TerminalReader> terminal_;  ///< reads the terminal's lines, when there is one
  std::string name_;
  std::int64_t ticksAsked_ = 0;   ///< the ticks of the sim_tick taken over
  std::int64_t ticksLeft_ = 0;    ///< those it has yet to run
  bool typedPending_ = false;     ///< the line being run was typed
  bool pageLineRunning_ = false;  ///< the line being run is a page's
  bool ended_ = false;            ///< the session ended: end() ran
};

}  // namespace tolvek_sim
