// The box's news: what the host saw the plug-in do to it, before and after.
#include "tolvek-sim/session/BoxWatch.h"

#include <utility>

#include "tolvek-sim/events/EventText.h"
#include "tolvek-sim/events/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

BoxWatch::BoxWatch(const testhost::Game& game, const testhost::World& world,
                   const ProjectedBounds& drawn)
    : game_(game), world_(world), drawn_(drawn) {}

bool BoxWatch::isOn() const { return game_.drawableCount() > 0 || game_.hookCount() > 0; }

BoxWatch::Reading BoxWatch::reading() const { return {game_.activity(), isOn()}; }

std::optional<BoxNews> BoxWatch::afterCommand(std::string_view command, const Reading& before) {
  const testhost::Game::Activity& now = game_.activity();
  const bool on = isOn();
  // The car must also still be there, since its location is read through this below.
  const bool carRead = now.carReads > before.activity.carReads && world_.car;
  on_ = on;
  // Taking the count and state here keeps afterTick from telling again what this command did.
  registrations_ = now.registrations;
  placeDue_ = on;

  BoxNews news;
  news.command = command;
  if (carRead) news.car = world_.car->location;
  // Without a call that changes the game, the news keeps its default change and gives a reason if
  // one is known. A missing car is looked at first, so it wins over a box that was on already.
  if (now.changes() == before.activity.changes()) {
    news.car.reset();
    if (now.missingCars > before.activity.missingCars) {
      news.reason = BoxNews::Reason::NoCar;
    } else if (before.on) {
      news.reason = BoxNews::Reason::OnAlready;
    }
    return news;
  }
  // Switching on or off comes first, so a command that reads the car while switching the box on is
  // told as On, not Placed. Past the first three cases, a box that is off was off before too, and
  // one that is on changed in a way that has no news.
  if (on && !before.on) {
    news.change = BoxNews::Change::On;
  } else if (!on && before.on) {
    news.change = BoxNews::Change::Off;
  } else if (on && carRead) {
    news.change = BoxNews::Change::Placed;
  } else if (!on) {
    news.change = BoxNews::Change::OffAlready;
  } else {
    return std::nullopt;
  }
  if (news.change != BoxNews::Change::On && news.change != BoxNews::Change::Placed) {
    news.car.reset();
  }
  return news;
}

void BoxWatch::afterSetting() { placeDue_ = placeDue_ || isOn(); }

std::optional<BoxNews> BoxWatch::afterTick(std::int64_t tick) {
  const std::uint64_t registrations = game_.activity().registrations;
  // An unchanged count ends the work early. When it moved but the box is as last told, as after
  // unregistering and registering again within one tick, there is no news either.
  if (registrations == registrations_) return std::nullopt;
  registrations_ = registrations;
  const bool on = isOn();
  if (on == on_) return std::nullopt;
  on_ = on;
  BoxNews news;
  news.change = on ? BoxNews::Change::On : BoxNews::Change::Off;
  if (!on && !world_.freeplay) news.reason = BoxNews::Reason::FreePlayIsOff;
  news.tick = tick;
  return news;
}

std::optional<BoxNews> BoxWatch::afterFrame(std::int64_t tick) {
  // The flag is cleared even when the box did not move, so a later move is not put down to an old
  // command or setting.
  const bool due = std::exchange(placeDue_, false);
  if (!due || !drawn_.moved()) return std::nullopt;
  BoxNews news;
  news.change = BoxNews::Change::Drawn;
  news.tick = tick;
  news.from = drawn_.latest().min;
  news.to = drawn_.latest().max;
  return news;
}

std::string BoxWatch::description() const {
  std::string text = isOn() ? "on" : "off";
  // Each frame's bounds come with their tick, so a box that is off can still be described by where
  // it was last drawn.
  const std::optional<FrameBounds> lastDrawn = drawn_.lastDrawn();
  if (!lastDrawn) return text + ", never drawn";
  return text + ", " + (isOn() ? "" : "last ") + "drawn at " + TickText(lastDrawn->tick).str() +
         " " + placeText(lastDrawn->bounds.min, lastDrawn->bounds.max);
}

}  // namespace tolvek_sim
