// The box's three commands: placed on the car, activated and deactivated.
#include <string>
#include <vector>

#include "host/GameFunctions.h"
#include "tolvekPlugin/tolvekPlugin.h"

void tolvekPlugin::registerCommands() {
  cvars->registerNotifier(
      "tolvek_place", [this](const std::vector<std::string>&) { placeCommand(); },
      "Spawns the tolvek at to your car's position and actives it", 36);
  cvars->registerNotifier(
      "tolvek_deactivate", [this](const std::vector<std::string>&) { deactivateCommand(); },
      "Deactivates ", 0);
  cvars->registerNotifier(
      "tolvek_activate", [this](const std::vector<std::string>&) { activateCommand(); },
      "activates ", 36);
}

// The box stands on the car: its centre is raised by half the Z size, so its bottom face
// lies at the car's height (plus the motion's offset after a later placement).
bool tolvekPlugin::placeAtCar() {
  CarWrapper car = game->GetGameEventAsServer().GetGameCar();
  if (car.IsNull()) return false;
  const Vector k = car.GetLocation();
  const int zSize = cvars->getCvar("tolvek_z_size").getIntValue();
  const Vector center{k.x, k.y, k.z + static_cast<float>(zSize / 2)};
  if (placedOnce) {
    // Sizes, offset and latch stay: a moving box reappears displaced by its offset.
    box.center = center;
    box.recompute();
  } else {
    BoxShape fresh{};
    fresh.sizeY = cvars->getCvar("tolvek_y_size").getIntValue();
    fresh.sizeX = cvars->getCvar("tolvek_x_size").getIntValue();
    fresh.sizeZ = zSize;
    fresh.center = center;
    fresh.recompute();
    box = fresh;
  }
  placedOnce = true;
  return true;
}

void tolvekPlugin::activate() {
  active = true;
  game->RegisterDrawable([this](CanvasWrapper canvas) { render(canvas); });
  game->HookEvent(host::kVehicleInputEvent,
                  [this](const std::string& eventName) { onVehicleInput(eventName); });
}

void tolvekPlugin::deactivate() {
  active = false;
  game->UnregisterDrawables();
  game->UnhookEvent(host::kVehicleInputEvent);
}

void tolvekPlugin::placeCommand() {
  if (placeAtCar()) activate();
}

void tolvekPlugin::activateCommand() {
  if (active) return;
  if (!placedOnce && !placeAtCar()) return;
  activate();
}

void tolvekPlugin::deactivateCommand() { deactivate(); }
