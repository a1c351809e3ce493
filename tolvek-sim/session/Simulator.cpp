#include "tolvek-sim/session/Simulator.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <utility>

#include "host/GameFunctions.h"
#include "testhost/NumberText.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/NearestNames.h"
#include "tolvek-sim/output/Picture.h"
#include "tolvek-sim/output/Plots.h"
#include "tolvek-sim/output/ReplayPage.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/console/StreamLines.h"
#include "tolvek-sim/text/Text.h"
#include "tolvek-sim/console/TickProgress.h"
#include "tolvek-sim/world/VelocityChange.h"
#include "tolvek-sim/platform/WholeFile.h"

namespace tolvek_sim {

namespace {

/// A camera that sees a 1000-unit box standing on a car at the origin whole.
testhost::Camera defaultCamera() {
  std::string error;
  return *testhost::Camera::make({-2600, -1900, 1500}, {0, 0, 450}, 90, error);
}

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

Simulator::Simulator(std::ostream& log)
    : log_(log),
      host_([this](const std::string& message) { reportError(message); },
            [this](const std::string& message) { reportNotice(message); }),
      vehicleInputEvent_(host::kVehicleInputEvent),
      camera_(defaultCamera()),
      projection_(camera_),
      canvas_({1280, 720}, projection_),
      box_(host_.game(), host_.world(), projection_) {
  host_.world().car = testhost::Body{{0, 0, 17}, {}};
  host_.game().setBallVelocityObserver(
      [this](std::size_t, Vector before, Vector after) { onBallVelocitySet(before, after); });
}

Simulator::~Simulator() { host_.unload(); }

void Simulator::setTrace(testhost::Trace* trace) {
  trace_ = trace;
  host_.setTrace(trace);
  canvas_.setTrace(trace);
  if (trace_) trace_->setTick(tick_);
}

bool Simulator::load(const std::filesystem::path& library) {
  return host_.load(library, [this](testhost::Trace::Record& record) {
    record.field("world", worldShapeName(physics_.shape))
        .field("gravity", physics_.gravity)
        .field("restitution", physics_.restitution)
        .field("drag", physics_.drag)
        .field("maxSpeed", physics_.maxSpeed)
        .field("ballRadius", physics_.ballRadius);
  });
}

void Simulator::reportError(const std::string& message) {
  ++errors_;
  lineFailed_ = true;
  if (progress_) progress_->clear();
  log_ << errorPrefix_ << "error: " << message << '\n';
  if (trace_) trace_->event("error").field("message", message);
}

void Simulator::reportNotice(const std::string& message) {
  say() << errorPrefix_ << message << '\n';
  if (trace_) trace_->event("notice").field("message", message);
}

std::ostream& Simulator::say() {
  if (progress_) progress_->clear();
  return quiet_ ? nowhere_ : log_;
}

std::string Simulator::linePrefix(int number) const {
  if (source_ && source_->typed()) return "";
  if (source_ && !source_->name().empty()) {
    return source_->name() + ":" + std::to_string(number) + ": ";
  }
  return "line " + std::to_string(number) + ": ";
}

bool Simulator::runAsLine(const std::string& prefix, std::string_view text, int number,
                          const std::function<void()>& body) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  errorPrefix_ = prefix;
  lineNumber_ = number;
  lineFailed_ = false;
  if (trace_) trace_->event("line").field("number", number).field("text", text);
  body();
  errorPrefix_.clear();
  return !lineFailed_;
}

bool Simulator::runLine(std::string_view line, int number) {
  const ConsoleLine parsed = splitConsoleLine(line);
  if (parsed.skipped()) return true;
  return runAsLine(linePrefix(number), line, number, [&] {
    testhost::Console& console = host_.console();
    const std::vector<std::string>& words = parsed.words;
    if (!parsed.error.empty()) {
      reportError(parsed.error);
    } else if (const testhost::Setting* setting = console.findSetting(words[0])) {
      if (words.size() == 1) {
        say() << setting->name << " \"" << testhost::shownText(setting->value) << "\"\n";
      } else {
        console.set(words[0], joined(words, 1));
        box_.afterSetting();
      }
    } else if (console.findCommand(words[0]) != nullptr) {
      // The host hands a plug-in's command no arguments: its handlers read none.
      if (words.size() > 1) {
        reportError(words[0] + ": takes no arguments, got " + std::to_string(words.size() - 1));
        return;
      }
      const BoxWatch::Reading before = box_.reading();
      console.execute(words[0], {});
      if (const std::string news = box_.afterCommand(words[0], before); !news.empty()) {
        say() << news << '\n';
      }
    } else if (!runSimCommand(words)) {
      reportError(noSuchName(words[0], "; help lists them all"));
    }
  });
}

std::string Simulator::noSuchName(std::string_view word, std::string_view otherwise) const {
  const std::string hint = didYouMean(word, names());
  return "there is no setting or command named \"" + testhost::abbreviated(word) + "\"" +
         (hint.empty() ? std::string(otherwise) : hint);
}

bool Simulator::run(LineSource& lines) {
  LineSource* const outer = std::exchange(source_, &lines);
  bool fine = true;
  int number = 0;
  while (!ended_ && !outputFailure_) {
    const std::optional<std::string> line = lines.next();
    if (line) fine = runLine(*line, ++number) && fine;
    if (!outputFailure_ && outputCheck_) outputFailure_ = outputCheck_();
    if (const int signal = pendingStop(); signal != 0) {
      onStop(signal, line.has_value(), number);
      fine = fine && !ended_;
    }
    if (!line) break;
  }
  source_ = outer;
  return fine;
}

void Simulator::onStop(int signal, bool lineRead, int number) {
  if (signal == SIGINT && source_->typed()) {
    clearInterrupt();
    return;
  }
  ended_ = true;
  if (lineRead) errorPrefix_ = linePrefix(number);
  reportError(std::string("stopped by ") + stopName(signal) +
              (source_->typed() ? "" : "; the rest of the lines are not run"));
  errorPrefix_.clear();
}

bool Simulator::runScript(std::istream& script, const std::string& name) {
  ScriptLines lines(script, name);
  return run(lines);
}

void Simulator::tick() {
  testhost::World& world = host_.world();
  if (world.car) host_.game().runEvent(vehicleInputEvent_);
  for (std::size_t i = 0; i < world.balls.size(); ++i) {
    const std::uint8_t surfaces = physics_.step(world.balls[i]);
    if (i == 0 && surfaces != 0) recording_.surfaceBounce(surfaces, world.balls[0].location);
  }
  frameClock_ += framesPerSecond_ / BallPhysics::kTicksPerSecond;
  if (frameClock_ >= 1) {
    frameClock_ -= 1;
    drawFrame();
  }
  const TickState& state = recording_.endTick(
      tick_, world, {camera_, canvas_.size(), physics_.shape, physics_.ballRadius});
  if (csv_) csv_->row(state);
  if (const std::string news = box_.afterTick(); !news.empty()) {
    say() << "tick " << tick_ << ": " << news << '\n';
  }
  ++tick_;
  if (trace_) trace_->setTick(tick_);
}

void Simulator::drawFrame() {
  canvas_.clear();
  projection_.startFrame(tick_);
  host_.game().drawFrame(canvas_);
  recording_.frameDrawn(canvas_, projection_);
  ++frames_;
  if (const std::string news = box_.afterFrame(); !news.empty()) {
    say() << "tick " << tick_ << ": " << news << '\n';
  }
}

// Only a velocity that changed counts as a bounce; one set to what the ball had already is
// logged as such.
void Simulator::onBallVelocitySet(Vector before, Vector after) {
  const VelocityChange change = velocityChange(before, after);
  std::ostream& out = say();
  out << "tick " << tick_ << ": ";
  if (!change.changed) {
    out << "ball velocity " << VectorText(before) << " set again, unchanged: no bounce\n";
    return;
  }
  ++bounces_;
  lastBounce_ = Bounce{tick_, before, after};
  recording_.boxBounce(host_.world().balls.front().location);
  if (change.face.empty()) {
    out << "ball velocity ";
  } else {
    out << "ball bounced off " << change.face << ": velocity ";
  }
  out << VectorText(before) << " -> " << VectorText(after) << '\n';
}

std::vector<std::string> Simulator::legend() const {
  std::vector<std::string> lines{"tolvek-sim, tick " + std::to_string(tick_) + ", free play " +
                                 (host_.world().freeplay ? "on" : "off")};
  const auto values = [&](std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) {
      const testhost::Setting* setting = host_.console().findSetting(name);
      if (!text.empty()) text += ' ';
      text += setting ? setting->value : "-";
    }
    return text;
  };
  lines.push_back("size " + values({"tolvek_x_size", "tolvek_y_size", "tolvek_z_size"}));
  lines.push_back(
      "moving " + values({"tolvek_moving"}) + ", speed " +
      values({"tolvek_x_speed", "tolvek_y_speed", "tolvek_z_speed"}) + ", distance " +
      values({"tolvek_x_moving_distance", "tolvek_y_moving_distance", "tolvek_z_moving_distance"}));
  lines.push_back("bounciness " + values({"tolvek_bouncyness"}) + ", bounces " +
                  std::to_string(bounces_));
  lines.push_back(worldText());
  return lines;
}

std::string Simulator::worldText() const {
  using testhost::floatText;
  return std::string("world ") + worldShapeName(physics_.shape) + ", gravity " +
         floatText(physics_.gravity) + ", restitution " + floatText(physics_.restitution) +
         ", drag " + floatText(physics_.drag) + ", max speed " + floatText(physics_.maxSpeed) +
         ", ball radius " + floatText(physics_.ballRadius);
}

std::string Simulator::picture() {
  drawFrame();
  return svgPicture({canvas_.size(), &camera_, &host_.world(), &physics_, canvas_.lines(),
                     &recording_, legend()});
}

bool Simulator::writePicture(const std::filesystem::path& path) {
  return writeFile(path, "the picture", picture());
}

bool Simulator::writeReplay(const std::filesystem::path& path) {
  std::vector<std::string> settings = legend();
  settings.erase(settings.begin());
  settings.push_back("camera at " + vectorText(camera_.eye()) + " looking at " +
                     vectorText(camera_.target()) + ", field of view " +
                     testhost::floatText(static_cast<float>(camera_.fovDegrees())) +
                     " degrees, canvas " + std::to_string(canvas_.size().x) + " x " +
                     std::to_string(canvas_.size().y));
  return writeFile(path, "the replay page", replayPage({&recording_, settings}));
}

bool Simulator::writePlot(const std::filesystem::path& path) {
  return writeFile(path, "the plots", plotsSvg(recording_, true));
}

bool Simulator::writeFile(const std::filesystem::path& path, const char* what,
                          const std::string& text) {
  std::string error;
  if (writeWholeFile(path, text, Placement::Replace, error) == WriteResult::Written) return true;
  if (!outputFailure_) {
    outputFailure_ = "cannot write " + std::string(what) + " \"" + path.string() + "\": " + error;
  }
  return false;
}

std::int64_t Simulator::runTicks(std::int64_t count) {
  // How many ticks run between looks at the clock for the progress line.
  constexpr std::int64_t kTicksPerLook = 1024;
  TickProgress progress(quiet_ ? nullptr : progressTerminal_, count);
  progress_ = &progress;
  const auto start = std::chrono::steady_clock::now();
  std::int64_t done = 0;
  for (; done < count && pendingStop() == 0; ++done) {
    if (done % kTicksPerLook == 0) progress.update(done);
    tick();
  }
  tickSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (done < count) progress.stopped();
  progress_ = nullptr;
  return done;
}

std::string Simulator::summary() const {
  std::string text = "summary: " + counted(tick_, "tick") + ", " + counted(frames_, "frame") +
                     ", " + counted(bounces_, "bounce") + ", " + counted(errors_, "error");
  if (timing_ && tick_ > 0 && tickSeconds_ > 0) {
    text +=
        ", " + std::to_string(std::llround(static_cast<double>(tick_) / tickSeconds_)) + " ticks/s";
  }
  return text;
}

}  // namespace tolvek_sim
