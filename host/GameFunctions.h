// The game function run once a tick for the player's car, which a plug-in hooks to tick.
#pragma once

namespace host {

/// The game function that the game runs for the player's car on every tick of a running
/// game. A plug-in hooks it (Game::HookEvent) to run once per game tick; a host runs it
/// (once per tick, while a car exists) under exactly this name.
inline constexpr const char* kVehicleInputEvent = "Function TAGame.Car_TA.SetVehicleInput";

}  // namespace host
