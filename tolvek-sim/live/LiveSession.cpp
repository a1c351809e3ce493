// The live session's loop: ticks as they fall due, the inbox's lines and messages between them.
#include "tolvek-sim/live/LiveSession.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include "support/NumberText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/commands/SimCommand.h"
#include "tolvek-sim/live/LivePage.h"
#include "tolvek-sim/live/MachineNames.h"
#include "tolvek-sim/output/ReplayPage.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

/// How long the session waits for a line while paused, before it looks for a stop again.
constexpr std::chrono::milliseconds kPausedWait{250};
/// How often the state goes out while the ticks run.
constexpr std::chrono::milliseconds kStateEvery{500};

std::string speedText(double speed) { return support::floatText(static_cast<float>(speed)) + "x"; }

}  // namespace

// The session is made before its server, because the server is handed pointers to the token and
// the inbox inside it. The terminal's reader comes last, so a failure to bind leaves no reader
// behind. On that failure the half-made session is destroyed, and end() allows for a null server.
std::unique_ptr<LiveSession> LiveSession::start(Simulator& simulator, Setup setup,
                                                std::string& error) {
  std::optional<Token> token = Token::random(error);
  if (!token) return nullptr;
  std::unique_ptr<LiveSession> live(
      new LiveSession(simulator, std::move(*token), std::move(setup)));
  live->server_ = WebServer::start(
      {live->setup_.address, live->setup_.port, &live->token_, livePage(), &live->inbox_}, error);
  if (!live->server_) return nullptr;
  if (live->setup_.terminal) {
    live->terminal_ =
        std::make_unique<TerminalReader>(std::move(live->setup_.terminal), live->inbox_);
  }
  return live;
}

LiveSession::LiveSession(Simulator& simulator, Token token, Setup setup)
    : simulator_(simulator),
      token_(std::move(token)),
      setup_(std::move(setup)),
      handler_(
          simulator, [this] { return names(); },
          [this](ConnectionId page, std::string html, std::string& error) {
            return offerReplay(page, std::move(html), error);
          }),
      clock_(LiveClock::Clock::now()),
      scene_(sceneJson()),
      frames_(simulator),
      news_(LiveClock::Clock::now()),
      rate_(LiveClock::Clock::now(), simulator.ticks()) {
  simulator_.log().setListener(
      [this](const SessionEvent& event, std::string_view shown) { news_.logEvent(event, shown); });
  simulator_.host().console().setObservers(
      [this](const testhost::Setting& setting) { news_.settingChanged(setting); },
      [this] { news_.settingsRegistered(); });
  simulator_.tickTaker().set([this](std::int64_t count) { return takeTicks(count); });
  for (const CommandDefinition& command : commandDefinitions()) {
    if (!command.served) continue;
    simulator_.addCommand(command.name, [this, &command](const Arguments& args) {
      CommandResult result = runLiveCommand(command.name, args);
      sendNews(true);
      return result;
    });
  }
}

LiveSession::~LiveSession() {
  end();
  simulator_.log().setListener({});
  simulator_.host().console().setObservers({}, {});
  simulator_.tickTaker().set({});
  for (const CommandDefinition& command : commandDefinitions()) {
    if (command.served) simulator_.removeCommand(command.name);
  }
}

std::string LiveSession::address() const {
  const Listening& where = server_->listening();
  // The token follows the #, and a browser keeps that part of an address to itself when it
  // requests the page.
  return "http://" + hostForm(where.address) + ":" + std::to_string(where.port) +
         "/#token=" + token_.text();
}

std::vector<std::string> LiveSession::names() const { return simulator_.names(); }

std::optional<std::string> LiveSession::offerReplay(ConnectionId page, std::string html,
                                                    std::string& error) {
  // A fresh token in each address: only the page told it fetches the replay. Without one
  // there is no address: the session's own token must never be in one.
  std::string why;
  const std::optional<Token> token = Token::random(why, setup_.downloadRandom);
  if (!token) {
    error = "the replay page cannot be offered to download: " + why;
    return std::nullopt;
  }
  std::string path = "/replay/" + token->text();
  if (!server_->serveDownload(page, path, "tolvek-live-replay.html", std::move(html))) {
    error = "the replay pages that other pages have yet to fetch hold the " +
            std::to_string(WebServer::kMostDownloadBytes >> 20) +
            " MiB kept for downloads; ask again in a moment";
    return std::nullopt;
  }
  return path;
}

void LiveSession::typedLineRan() {
  if (terminal_) terminal_->lineRan();
}

std::optional<std::string> LiveSession::next() {
  // The line before has run: the pages see what it did, and the terminal prompts again.
  sendNews(false);
  pageLineRunning_ = false;
  if (std::exchange(typedPending_, false)) typedLineRan();
  while (!ended_ && !simulator_.ended()) {
    // Beside a prompt Ctrl-C is the terminal's: its reader drops the line typed, or leaves.
    // Elsewhere it ends the session, as the simulator tells.
    if (pendingStop() == SIGINT && prompted()) clearInterrupt();
    if (pendingStop() != 0) return std::nullopt;
    if (std::optional<std::string> line = takeLine()) return line;
    if (ticksLeft_ > 0) {
      runSlice();
      continue;
    }
    runDueTicks();
    const LiveClock::Time now = LiveClock::Clock::now();
    inbox_.waitUntil(clock_.paused() ? now + kPausedWait
                                     : std::min(clock_.nextTick(), now + kPausedWait));
  }
  return std::nullopt;
}

std::optional<std::string> LiveSession::takeLine() {
  std::vector<PageHandler::Reply> replies;
  while (std::optional<Incoming> item = inbox_.take()) {
    std::optional<std::string> line;
    switch (item->kind) {
      case Incoming::Kind::Opened:
        server_->send(item->connection, hello());
        break;
      case Incoming::Kind::Closed:
        // After every message of the page: no download is offered to it after this.
        handler_.forget(item->connection);
        server_->forgetDownload(item->connection);
        break;
      case Incoming::Kind::Problem:
        handler_.logOnce(item->topic, item->text);
        break;
      case Incoming::Kind::TypedEnd:
        // Ctrl-D, or Ctrl-C twice, at the terminal leaves, as the greeting says.
        simulator_.end();
        return std::nullopt;
      case Incoming::Kind::TypedLine:
        // The terminal shows what was typed; the pages see it in their log.
        simulator_.log().setInBurst(false);
        simulator_.log().tell(LineRun{LineRun::Origin::Typed, item->text, {}, 0});
        line = std::move(item->text);
        typedPending_ = true;
        break;
      case Incoming::Kind::Message:
        if (std::optional<PageHandler::Line> asked =
                handler_.handle(item->connection, item->text, LiveClock::Clock::now(), replies)) {
          // A page's quiet lines come in a burst, as a slider is dragged: the terminal and
          // the log's stream get the latest of their news alone, as the page shows it.
          simulator_.log().setInBurst(!asked->echoed);
          if (asked->echoed) {
            simulator_.log().tell(LineRun{LineRun::Origin::Page, asked->text, {}, 0});
          }
          line = std::move(asked->text);
          pageLineRunning_ = true;
        }
        break;
    }
    for (PageHandler::Reply& reply : replies) server_->send(reply.to, std::move(reply.text));
    replies.clear();
    if (line) return line;
    if (std::exchange(typedPending_, false)) typedLineRan();
  }
  return std::nullopt;
}

CommandResult LiveSession::runLiveCommand(std::string_view name, const Arguments& args) {
  const LiveClock::Time now = LiveClock::Clock::now();
  if (name == "sim_stop") {
    if (ticksLeft_ == 0) return CommandError::failed("no sim_tick is running");
    endSlices("stopped by sim_stop after " + std::to_string(ticksAsked_ - ticksLeft_) + " of " +
              std::to_string(ticksAsked_) + " ticks");
  } else if (name == "sim_pause") {
    clock_.pause(now);
    simulator_.say() << "paused at tick " << simulator_.ticks()
                     << "; sim_tick steps, sim_resume goes on\n";
  } else if (name == "sim_resume") {
    clock_.resume(now);
    simulator_.say() << "running at " << speedText(clock_.speed()) << '\n';
  } else if (args.empty()) {
    simulator_.say() << "sim_speed " << speedText(clock_.speed()) << '\n';
  } else {
    clock_.setSpeed(args.number(0), now);
    simulator_.say() << "sim_speed " << speedText(args.number(0)) << '\n';
  }
  return {};
}

void LiveSession::runDueTicks() {
  const LiveClock::Time now = LiveClock::Clock::now();
  const std::int64_t due = clock_.due(now);
  if (due > 0) simulator_.runTicks(due);
  const LiveClock::Time tickEnded = LiveClock::Clock::now();
  // One frame at most goes out here, however many ticks were just run.
  if (const std::optional<std::string_view> frame = frames_.next()) {
    server_->publishFrame(*frame, tickEnded);
  }
  sendNews(now - news_.lastStateTime() >= kStateEvery);
}

// True takes the ticks over, and this only notes how many: next() runs them in slices once the
// line is done. False declines them. A page's 1200 ticks are declined, 1201 are taken.
bool LiveSession::takeTicks(std::int64_t count) {
  // The terminal's lines, a script's among them, run each in turn as in any session.
  if (count <= kTicksAtOnce || !pageLineRunning_) return false;
  ticksAsked_ = count;
  ticksLeft_ = count;
  simulator_.say() << "sim_tick: runs " << count
                   << " ticks in slices as fast as it can, the pages served between them; "
                      "sim_stop stops it\n";
  return true;
}

void LiveSession::runSlice() {
  constexpr std::int64_t kTicksPerLook = 64;
  const LiveClock::Time start = LiveClock::Clock::now();
  // The time is looked at between chunks of up to 64 ticks, so a slice can pass its 10 ms by the
  // length of one chunk. Undisturbed, 6000 ticks make 93 full chunks and one of 48.
  while (ticksLeft_ > 0 && LiveClock::Clock::now() - start < kSliceTime) {
    const std::int64_t chunk = std::min(ticksLeft_, kTicksPerLook);
    const std::int64_t done = simulator_.runTicks(chunk);
    ticksLeft_ -= done;
    // Short of the chunk only when a stop is asked for, which next() then sees.
    if (done < chunk) break;
  }
  const LiveClock::Time tickEnded = LiveClock::Clock::now();
  // Ending comes before the news below, so its message and the state without ticks left go out
  // together.
  if (ticksLeft_ == 0) {
    endSlices("the " + std::to_string(ticksAsked_) + " ticks have run");
  }
  if (const std::optional<std::string_view> frame = frames_.next()) {
    server_->publishFrame(*frame, tickEnded);
  }
  sendNews(tickEnded - news_.lastStateTime() >= kStateEvery);
}

void LiveSession::endSlices(const std::string& how) {
  // Setting the same speed again is done for the restart it brings; a paused clock stays paused.
  ticksLeft_ = 0;
  // The real-time clock counts afresh: the time the slices took is owed no ticks.
  clock_.setSpeed(clock_.speed(), LiveClock::Clock::now());
  simulator_.say() << "sim_tick: " << how << " (now at tick " << simulator_.ticks() << ")\n";
}

LiveState LiveSession::state() const {
  const LiveClock::Time now = LiveClock::Clock::now();
  // The values are matched to LiveState's fields by position, so their order must follow its
  // declaration.
  return {clock_.paused(),
          clock_.speed(),
          simulator_.ticks(),
          clock_.behind(now),
          rate_.perSecond(),
          server_->connections(),
          ended_,
          ticksLeft_};
}

std::string LiveSession::hello() const {
  std::string plugin;
  // Without a descriptor the plugin's text stays empty.
  if (const auto* descriptor = simulator_.host().descriptor()) {
    plugin = std::string(descriptor->displayName) + " " + descriptor->versionText;
  }
  return helloMessage({plugin, scene_, &simulator_.host().console(), &news_.recentLog(), state()});
}

void LiveSession::sendNews(bool stateDue) {
  const LiveClock::Time now = LiveClock::Clock::now();
  // The rate is updated first because state() reads it.
  rate_.update(now, simulator_.ticks());
  if (news_.send(*server_, state(), stateDue, now, [this] { return hello(); })) {
    // The terminal shows the lines as soon as the pages do.
    simulator_.log().stream().flush();
  }
}

void LiveSession::end() {
  if (server_ && !ended_) {
    // The flag is set before the news, so the last state says that the session ended, and the news
    // goes before the server stops. A second call, as from the destructor after an explicit end,
    // skips this block.
    ended_ = true;
    sendNews(true);
    server_->stop();
  }
  ended_ = true;
  if (terminal_) terminal_->stop();
}

}  // namespace tolvek_sim
