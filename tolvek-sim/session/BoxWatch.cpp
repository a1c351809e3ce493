// The box's news worked out from the host's counts and the corners drawn, after each line and tick.
#include "tolvek-sim/session/BoxWatch.h"

#include <optional>
#include <utility>

#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

Vector centreOf(const PointBounds& bounds) {
  return {(bounds.min.x + bounds.max.x) / 2, (bounds.min.y + bounds.max.y) / 2,
          (bounds.min.z + bounds.max.z) / 2};
}

std::string placeText(const PointBounds& bounds) {
  return "from " + vectorText(bounds.min) + " to " + vectorText(bounds.max) + ", centre " +
         vectorText(centreOf(bounds));
}

}  // namespace

BoxWatch::BoxWatch(const testhost::Game& game, const testhost::World& world,
                   const ProjectedBounds& drawn)
    : game_(game), world_(world), drawn_(drawn) {}

bool BoxWatch::isOn() const { return game_.drawableCount() > 0 || game_.hookCount() > 0; }

BoxWatch::Reading BoxWatch::reading() const { return {game_.activity(), isOn()}; }

std::string BoxWatch::afterCommand(std::string_view command, const Reading& before) {
  const testhost::Game::Activity& now = game_.activity();
  const bool on = isOn();
  const bool carRead = now.carReads > before.activity.carReads && world_.car;
  const std::string atCar = carRead ? " at the car " + vectorText(world_.car->location) : "";
  on_ = on;
  registrations_ = now.registrations;
  placeDue_ = on;

  std::string news;
  if (now.changes() == before.activity.changes()) {
    news = std::string(command) + " changed nothing";
    if (now.missingCars > before.activity.missingCars) {
      news += ": there is no car";
    } else if (before.on) {
      news += ": the box is on already";
    }
    return news;
  }
  if (on && !before.on) {
    news = "the box is on";
    if (carRead) news += ", placed" + atCar;
  } else if (!on && before.on) {
    news = "the box is off";
  } else if (on && carRead) {
    news = "the box is placed anew" + atCar;
  } else if (!on) {
    news = "the box was off already";
  } else {
    return "";
  }
  return std::string(command) + ": " + news;
}

void BoxWatch::afterSetting() { placeDue_ = placeDue_ || isOn(); }

std::string BoxWatch::afterTick() {
  const std::uint64_t registrations = game_.activity().registrations;
  if (registrations == registrations_) return {};
  registrations_ = registrations;
  const bool on = isOn();
  if (on == on_) return {};
  on_ = on;
  if (on) return "the box is on";
  return world_.freeplay ? "the box is off" : "the box is off, as free play is off";
}

std::string BoxWatch::afterFrame() {
  const bool due = std::exchange(placeDue_, false);
  if (!due || !drawn_.moved()) return {};
  return "the box is drawn " + placeText(drawn_.latest());
}

std::string BoxWatch::description() const {
  std::string text = isOn() ? "on" : "off";
  const std::optional<FrameBounds> lastDrawn = drawn_.lastDrawn();
  if (!lastDrawn) return text + ", never drawn";
  return text + ", " + (isOn() ? "" : "last ") + "drawn at " + TickText(lastDrawn->tick).str() +
         " " + placeText(lastDrawn->bounds);
}

}  // namespace tolvek_sim
