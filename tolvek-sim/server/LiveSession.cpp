/*
 * Drives a live session: next() gives its caller one command line at a time, from the terminal or
 * a page, and between lines runs the ticks that are due and sends the pages frames and news. The
 * terminal reader has its own thread and, like the server, reaches the session through inbox_,
 * which takeLine() empties. After a typed line the reader waits until the following next() reports
 * it as run. end() sends the last news, stops the server and releases the reader.
 */
#include "tolvek-sim/server/LiveSession.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include "testhost/NumberText.h"
#include "tolvek-sim/output/ReplayPage.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/server/LivePage.h"
#include "tolvek-sim/session/SimCommand.h"
#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

/// The log's lines a page that opens is sent.
constexpr std::size_t kRecentLogLines = 200;
/// How long the session waits for a line while paused, before it looks for a stop again.
constexpr std::chrono::milliseconds kPausedWait{250};
/// How often the state goes out while the ticks run.
constexpr std::chrono::milliseconds kStateEvery{500};

std::string speedText(double speed) { return testhost::floatText(static_cast<float>(speed)) + "x"; }

}  // namespace

// The token and the inbox live in the session, so it is built before the server that gets their
// addresses. The reader thread starts last, so a failed token or server leaves no thread to wind
// up.
std::unique_ptr<LiveSession> LiveSession::start(Simulator& simulator, LogLines& log, Setup setup,
                                                std::string& error) {
  std::optional<Token> token = Token::random(error);
  if (!token) return nullptr;
  std::unique_ptr<LiveSession> live(
      new LiveSession(simulator, log, std::move(*token), std::move(setup)));
  live->server_ = WebServer::start(
      {live->setup_.address, live->setup_.port, &live->token_, livePage(), &live->inbox_}, error);
  if (!live->server_) return nullptr;
  if (live->setup_.terminal)
    live->terminalReader_ = std::thread([raw = live.get()] { raw->readTerminal(); });
  return live;
}

LiveSession::LiveSession(Simulator& simulator, LogLines& log, Token token, Setup setup)
    : simulator_(simulator),
      log_(log),
      token_(std::move(token)),
      setup_(std::move(setup)),
      handler_(simulator, [this] { return names(); }),
      clock_(LiveClock::Clock::now()),
      scene_(sceneJson()),
      lastStateTime_(LiveClock::Clock::now()),
      rateStart_(LiveClock::Clock::now()) {
  // Each line goes into two lists: newLog_ for the pages open now, emptied at each send, and
  // recentLog_ for the hello of pages that open later.
  log_.setListener([this](const std::string& line) {
    newLog_.push_back(line);
    recentLog_.push_back(line);
    if (recentLog_.size() > kRecentLogLines) recentLog_.pop_front();
  });
  for (const testhost::Setting& setting : simulator_.console().settings()) {
    sentValues_.push_back(setting.value);
  }
  rateTicks_ = simulator_.ticks();
  // A tick's stamp counts the ticks before it. After 100 ticks the last stamp is 99, so scanning
  // starts with the tick stamped 100.
  scannedTick_ = simulator_.ticks() - 1;
  for (const LiveCommand& command : kCommands) {
    simulator_.addCommand(command.name, command.usage, command.help,
                          [this, &command](const Arguments& args) {
                            CommandResult result = runLiveCommand(command.name, args);
                            sendNews(true);
                            return result;
                          });
  }
}

LiveSession::~LiveSession() {
  // The session ends while its listener and commands are still in place. Both capture `this`, so
  // they are taken back before the members go.
  end();
  log_.setListener({});
  for (const LiveCommand& command : kCommands) simulator_.removeCommand(command.name);
}

std::string LiveSession::address() const {
  // An address with a colon is IPv6 and stands in brackets, or its colons would run into the
  // port's. The token follows `#`, a part browsers do not send with a request.
  const Listening& where = server_->listening();
  const std::string host =
      where.address.find(':') != std::string::npos ? "[" + where.address + "]" : where.address;
  return "http://" + host + ":" + std::to_string(where.port) + "/#token=" + token_.text();
}

std::vector<std::string> LiveSession::names() const { return simulator_.names(); }

// Runs on the reader's thread, with one typed line under way at a time: the third line waits until
// typedDone_ is 3, and only then is a fourth asked for. readerReleased_ ends the wait for a line
// that will not run any more.
void LiveSession::readTerminal() {
  while (std::optional<std::string> line = setup_.terminal->next()) {
    std::unique_lock lock(typedMutex_);
    const std::int64_t given = ++typedGiven_;
    inbox_.push({Incoming::Kind::TypedLine, 0, std::move(*line), {}});
    typedRan_.wait(lock, [&] { return typedDone_ >= given || readerReleased_; });
  }
  inbox_.push({Incoming::Kind::TypedEnd, 0, {}, {}});
}

void LiveSession::typedLineRan() {
  {
    const std::lock_guard lock(typedMutex_);
    ++typedDone_;
  }
  typedRan_.notify_one();
}

std::optional<std::string> LiveSession::next() {
  // The line before has run: the pages see what it did, and the terminal prompts again.
  sendNews(false);
  // This follows the news, whose sending flushes the log, so that the line's output stands before
  // the next prompt.
  if (std::exchange(typedPending_, false)) typedLineRan();
  // A stop comes before waiting lines, and a line before due ticks, so ticks run only when the
  // inbox has no line to give.
  while (!ended_) {
    if (const int signal = pendingStop(); signal != 0) {
      if (signal == SIGINT) simulator_.say() << "stopped by Ctrl-C\n";
      return std::nullopt;
    }
    if (std::optional<std::string> line = takeLine()) return line;
    runDueTicks();
    const LiveClock::Time now = LiveClock::Clock::now();
    // The wait is limited to 250 ms even when the next tick is further off or the clock is paused,
    // so that a stop signal is looked for again.
    inbox_.waitUntil(clock_.paused() ? now + kPausedWait
                                     : std::min(clock_.nextTick(), now + kPausedWait));
  }
  return std::nullopt;
}

// Handles waiting items until one gives a line and leaves the rest for the next call. No value
// means the inbox ran dry, while an empty typed line still counts as a line.
std::optional<std::string> LiveSession::takeLine() {
  std::vector<PageHandler::Reply> replies;
  while (std::optional<Incoming> item = inbox_.take()) {
    std::optional<std::string> line;
    switch (item->kind) {
      case Incoming::Kind::Opened:
      case Incoming::Kind::Resync:
        server_->send(item->connection, hello());
        break;
      case Incoming::Kind::Closed:
        handler_.forget(item->connection);
        break;
      case Incoming::Kind::Problem:
        handler_.logOnce(item->topic, item->text);
        break;
      case Incoming::Kind::TypedEnd:
        simulator_.say() << "the terminal's lines ended; the page goes on until Ctrl-C or exit\n";
        break;
      case Incoming::Kind::TypedLine:
        // The terminal shows what was typed; the pages see it in their log, as it shows lines.
        recentLog_.push_back(testhost::escapedControls("> " + item->text));
        newLog_.push_back(recentLog_.back());
        line = std::move(item->text);
        typedPending_ = true;
        break;
      case Incoming::Kind::Message:
        line = handler_.handle(item->connection, item->text, LiveClock::Clock::now(), replies);
        if (line) simulator_.sayLine("page> " + *line);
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
  if (name == "sim_pause") {
    clock_.pause(now);
    simulator_.say() << "paused at tick " << simulator_.ticks()
                     << "; sim_tick steps, sim_resume goes on\n";
  } else if (name == "sim_resume") {
    clock_.resume(now);
    simulator_.say() << "running at " << speedText(clock_.speed()) << '\n';
  } else if (args.empty()) {
    simulator_.say() << "sim_speed " << speedText(clock_.speed()) << '\n';
  } else {
    std::string_view text = args[0];
    if (text.ends_with('x')) text.remove_suffix(1);
    const std::optional<double> speed = testhost::parseFiniteNumber(text);
    if (!speed || !(*speed >= LiveClock::kSlowest && *speed <= LiveClock::kFastest)) {
      return CommandError::failed("\"" + testhost::abbreviated(args[0]) +
                                  "\" is not a speed from 0.25 to 4 (times the game's)");
    }
    clock_.setSpeed(*speed, now);
    simulator_.say() << "sim_speed " << speedText(*speed) << '\n';
  }
  return {};
}

void LiveSession::runDueTicks() {
  const LiveClock::Time now = LiveClock::Clock::now();
  const std::int64_t due = clock_.due(now);
  if (due > 0) simulator_.runTicks(due);
  sendFrame();
  sendNews(now - lastStateTime_ >= kStateEvery);
}

void LiveSession::sendFrame() {
  const LiveClock::Time tickEnded = LiveClock::Clock::now();
  const WorldClock& world = simulator_.clock();
  // The bounces and new balls of the ticks since those last looked at.
  const std::vector<Recording::Frame>& kept = world.recording().frames();
  // The frames' ticks rise, so walking back from the end finds the first unseen one without going
  // through the whole recording. Bounces of a tick left out turn up later, joined to a kept frame.
  std::size_t first = kept.size();
  while (first > 0 && kept[first - 1].state.tick > scannedTick_) --first;
  for (std::size_t i = first; i < kept.size(); ++i) {
    const TickState& state = kept[i].state;
    if (state.newBall) ++ballsPlaced_;
    // Bit 0 is a box bounce and the surfaces move up by one: a box bounce with surfaces 2 gives 1
    // | 4 = 5. The top bit of surfaces would be lost in the cast.
    const std::uint8_t kinds =
        static_cast<std::uint8_t>((state.boxBounce ? 1 : 0) | (state.surfaces << 1));
    // Bounces beyond the room of bounces_ are dropped until a frame goes out and empties it.
    if (kinds != 0 && bounceCount_ < bounces_.size())
      bounces_[bounceCount_++] = {kinds, state.bounceAt};
    scannedTick_ = state.tick;
  }
  // Nothing new was drawn, so nothing is sent; the bounces gathered so far stay for the next
  // frame.
  if (world.frames() == sentFrame_ || world.frames() == 0) return;
  sentFrame_ = world.frames();
  const testhost::World& state = simulator_.host().world();
  const Vector* ball = state.balls.empty() ? nullptr : &state.balls.front().location;
  const Vector* car = state.car ? &state.car->location : nullptr;
  const LiveFrame frame{world.ticks(),
                        world.frames(),
                        &world.camera(),
                        world.canvas().size(),
                        world.physics().shape,
                        world.physics().ballRadius,
                        &world.canvas().lines(),
                        ball,
                        car,
                        &world.projected(),
                        world.bounces(),
                        ballsPlaced_,
                        bounces_.data(),
                        bounceCount_};
  server_->publishFrame(frames_.write(frame), tickEnded);
  bounceCount_ = 0;
}

LiveState LiveSession::state() const {
  const LiveClock::Time now = LiveClock::Clock::now();
  return {clock_.paused(),
          clock_.speed(),
          simulator_.ticks(),
          clock_.behind(now),
          ticksPerSecond_,
          server_->connections(),
          ended_};
}

std::string LiveSession::hello() const {
  std::string plugin;
  if (const auto* descriptor = simulator_.host().descriptor()) {
    plugin = std::string(descriptor->displayName) + " " + descriptor->versionText;
  }
  return helloMessage({plugin, scene_, &simulator_.host().console(), &recentLog_, state()});
}

void LiveSession::sendNews(bool stateDue) {
  if (!newLog_.empty()) {
    server_->send(0, logMessage(newLog_));
    newLog_.clear();
    // The terminal shows the lines as soon as the pages do.
    log_.stream().flush();
  }
  const std::deque<testhost::Setting>& settings = simulator_.console().settings();
  // Comparing the counts also guards the loop below, which reads both lists by one index. The
  // hello holds every value, so the loop then finds nothing more to send.
  if (settings.size() != sentValues_.size()) {
    // The plug-in registered anew: every page needs the registrations.
    sentValues_.clear();
    for (const testhost::Setting& setting : settings) sentValues_.push_back(setting.value);
    server_->send(0, hello());
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (settings[i].value == sentValues_[i]) continue;
    sentValues_[i] = settings[i].value;
    server_->send(0, settingMessage(settings[i].name, settings[i].value));
  }
  const LiveClock::Time now = LiveClock::Clock::now();
  if (now - rateStart_ >= std::chrono::seconds(1)) {
    // Averaged over at least a second: 180 ticks in 1.5 s give 120.
    ticksPerSecond_ = static_cast<double>(simulator_.ticks() - rateTicks_) /
                      std::chrono::duration<double>(now - rateStart_).count();
    rateStart_ = now;
    rateTicks_ = simulator_.ticks();
  }
  // The state goes out when it changed, or every kStateEvery with the tick.
  const LiveState current = state();
  // Ticks and rate are not compared, as they move while the session runs and would send the state
  // far too often.
  const bool changed = current.paused != lastState_.paused || current.speed != lastState_.speed ||
                       current.behind != lastState_.behind || current.pages != lastState_.pages ||
                       current.ended != lastState_.ended;
  if (changed || stateDue) {
    lastState_ = current;
    lastStateTime_ = now;
    server_->send(0, stateMessage(current));
  }
}

void LiveSession::end() {
  if (server_ && !ended_) {
    // Set before the news, so that the last state tells the pages the session has ended; the news
    // in turn has to go before the server stops. A second call skips all this.
    ended_ = true;
    sendNews(true);
    server_->stop();
  }
  ended_ = true;
  {
    const std::lock_guard lock(typedMutex_);
    readerReleased_ = true;
  }
  typedRan_.notify_one();
  if (terminalReader_.joinable()) {
#if defined(_WIN32)
    // A console read cannot be woken on Windows: the reader ends with the program.
    terminalReader_.detach();
    static_cast<void>(setup_.terminal.release());
#else
    // The reader may sit in a terminal read, which joining alone would not end. It is woken as if
    // by a stop, which is forgotten once the thread is done so that it does not linger.
    wakeForStop(SIGTERM);
    terminalReader_.join();
    forgetStops();
#endif
  }
}

}  // namespace tolvek_sim
