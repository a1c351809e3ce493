// The game's calls answered from the world: ids that name the kind and index of each object.
#include "testhost/Game.h"

#include <utility>

#include "host/CanvasWrapper.h"
#include "testhost/Trace.h"

namespace testhost {

namespace {

// An id holds the kind of object in its high half and an index in its low half; the index
// kAbsent names no object of that kind. Actors are looked up afresh on every use.
enum class Kind : std::uint32_t { Server = 1, Car = 2, Balls = 3, Ball = 4 };
// Needs no test of its own in body(): the car answers to index 0 alone, and a ball's index must be
// below the count of balls.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

constexpr host::ObjectId makeId(Kind kind, std::uint32_t index) {
  // The kind is widened before the shift, as shifting a 32-bit value by 32 is undefined. Ball 2
  // becomes 0x400000002, from which kindOf takes 4 and indexOf takes 2.
  return (static_cast<host::ObjectId>(kind) << 32) | index;
}
constexpr Kind kindOf(host::ObjectId id) { return static_cast<Kind>(id >> 32); }
constexpr std::uint32_t indexOf(host::ObjectId id) { return static_cast<std::uint32_t>(id); }

constexpr host::ObjectId kRunningServer = makeId(Kind::Server, 0);

/// Traces, when there is a trace, the read `call` of the actor named `actor` that gave
/// `value`; gives the value back.
template <typename Value>
Value traced(Trace* trace, Trace::Op call, const char* actor, Value value) {
  if (trace) trace->call(call).field("actor", actor).field("value", value);
  return value;
}

}  // namespace

Game::Game(World& world, ErrorSink errors) : world_(world), errors_(std::move(errors)) {}

void Game::runEvent(const std::string& eventName) {
  hooks_.run([&](Hook& hook) {
    // Filtering comes before the trace, so hooks on other events leave no record. A handler that
    // hooks its own event again is marked removed, and its successor waits until this run ends.
    if (hook.eventName != eventName) return;
    if (trace_) trace_->event("hook");
    try {
      hook.handler(eventName);
    } catch (...) {
      // Caught inside the callback because an exception leaving HandlerList::run would skip its
      // count-down, and later additions would then wait forever.
      errors_("the handler hooked on \"" + eventName + "\" failed: " + currentFailure().text);
    }
  });
}

void Game::drawFrame(host::Canvas& canvas) {
  drawables_.run([&](host::DrawHandler& draw) {
    if (trace_) trace_->event("frame");
    try {
      draw(CanvasWrapper(canvas));
    } catch (...) {
      errors_("a drawable failed: " + currentFailure().text);
    }
  });
}

// Activity counts, the trace and the velocity observer survive this.
void Game::clear() {
  drawables_.clear();
  hooks_.clear();
}

// The pointer leads into world_, so callers use it within one call and keep the id instead.
Body* Game::body(host::ObjectId actor) {
  const std::uint32_t index = indexOf(actor);
  switch (kindOf(actor)) {
    case Kind::Car:
      return index == 0 && world_.car ? &*world_.car : nullptr;
    case Kind::Ball:
      return index < world_.balls.size() ? &world_.balls[index] : nullptr;
    // Server and ball-list ids end here too, so IsNull answers true for them.
    default:
      return nullptr;
  }
}

// Judged by kind alone: an absent car is still traced as "car".
const char* Game::actorName(host::ObjectId actor) {
  switch (kindOf(actor)) {
    case Kind::Car:
      return "car";
    case Kind::Ball:
      return "ball";
    default:
      return "none";
  }
}

bool Game::IsInFreeplay() {
  const bool value = world_.freeplay;
  if (trace_) trace_->call("IsInFreeplay").field("value", value);
  return value;
}

host::ObjectId Game::GetGameEventAsServer() {
  if (trace_) trace_->call("GetGameEventAsServer");
  // Depends on the car, not on the free play flag.
  return world_.car ? kRunningServer : makeId(Kind::Server, kAbsent);
}

host::ObjectId Game::GetGameCar(host::ObjectId server) {
  if (trace_) trace_->call("GetGameCar");
  // Index 0 is given even when the world has no car; body() finds that out when the id is used.
  return makeId(Kind::Car, server == kRunningServer ? 0 : kAbsent);
}

host::ObjectId Game::GetGameBalls(host::ObjectId server) {
  // The car is tested again because a plug-in may have kept a server id from when there was one.
  const bool running = server == kRunningServer && world_.car;
  if (trace_) trace_->call("GetGameBalls").field("count", running ? world_.balls.size() : 0);
  return makeId(Kind::Balls, running ? 0 : kAbsent);
}

host::ObjectId Game::Get(host::ObjectId balls, std::int32_t index) {
  if (trace_) trace_->call("Get").field("index", index);
  // With three balls, index 2 gives ball 2, while 3 and -1 give the absent ball.
  const bool present = kindOf(balls) == Kind::Balls && indexOf(balls) != kAbsent && index >= 0 &&
                       static_cast<std::size_t>(index) < world_.balls.size();
  return makeId(Kind::Ball, present ? static_cast<std::uint32_t>(index) : kAbsent);
}

bool Game::IsNull(host::ObjectId actor) {
  const bool missing = body(actor) == nullptr;
  if (missing && kindOf(actor) == Kind::Car) ++activity_.missingCars;
  return traced(trace_, "IsNull", actorName(actor), missing);
}

Vector Game::GetLocation(host::ObjectId actor) {
  const Body* found = body(actor);
  if (found && kindOf(actor) == Kind::Car) ++activity_.carReads;
  // An absent actor reads as a default Vector, and the trace records that value.
  return traced(trace_, "GetLocation", actorName(actor), found ? found->location : Vector{});
}

Vector Game::GetVelocity(host::ObjectId actor) {
  const Body* found = body(actor);
  return traced(trace_, "GetVelocity", actorName(actor), found ? found->velocity : Vector{});
}

void Game::SetVelocity(host::ObjectId actor, Vector velocity) {
  if (trace_) {
    trace_->call("SetVelocity").field("actor", actorName(actor)).field("value", velocity);
  }
  // Counted before the lookup, so setting an absent actor's velocity counts too.
  ++activity_.velocitySets;
  Body* found = body(actor);
  if (!found) return;
  // The exchange stores the new velocity and keeps the old one, so the observer runs with the
  // world already updated.
  const Vector before = std::exchange(found->velocity, velocity);
  if (kindOf(actor) == Kind::Ball && ballVelocityObserver_) {
    ballVelocityObserver_(indexOf(actor), before, velocity);
  }
}

void Game::RegisterDrawable(host::DrawHandler handler) {
  ++activity_.registrations;
  if (trace_) trace_->call("RegisterDrawable");
  drawables_.add(std::move(handler));
}

void Game::UnregisterDrawables() {
  ++activity_.registrations;
  if (trace_) trace_->call("UnregisterDrawables");
  // Drawables may call this while drawing: the running one stays intact until it returns, and
  // those after it are skipped in the same frame.
  drawables_.removeIf([](const host::DrawHandler&) { return true; });
}

void Game::HookEvent(const std::string& eventName, host::EventHandler handler) {
  ++activity_.registrations;
  if (trace_) trace_->call("HookEvent").field("event", eventName);
  // Removal must come first, or it would take the new hook as well. Each event name thus keeps one
  // handler, the latest.
  hooks_.removeIf([&](const Hook& hook) { return hook.eventName == eventName; });
  hooks_.add({eventName, std::move(handler)});
}

void Game::UnhookEvent(const std::string& eventName) {
  // Counts the call even when no hook matches.
  ++activity_.registrations;
  if (trace_) trace_->call("UnhookEvent").field("event", eventName);
  hooks_.removeIf([&](const Hook& hook) { return hook.eventName == eventName; });
}

}  // namespace testhost
