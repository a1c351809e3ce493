// The JSON messages a live session sends its pages besides frames, and the state they show.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/Console.h"
#include "tolvek-sim/lines/Completion.h"

namespace tolvek_sim {

/// The JSON messages a live session sends its pages, besides frames (FrameMessage.h).

/// The session's state as the page shows it.
struct LiveState {
  bool paused;
  double speed;            ///< times the game's
  std::int64_t tick;       ///< ticks completed
  bool behind;             ///< the machine could not keep up within the last second
  double ticksPerSecond;   ///< over the last second
  std::size_t pages;       ///< pages connected
  bool ended;              ///< the session is over
  std::int64_t ticksLeft;  ///< the ticks a sim_tick has yet to run in slices; 0 for none
};

/// The plug-in's command that places the box at the car, which the page's button runs and
/// its shared setup starts with.
inline constexpr std::string_view kPlaceCommand = "tolvek_place";

/// What a page needs first, and again when the settings are registered anew: the scene's
/// constants, the clock's (the ticks a second and sim_speed's limits), the settings with their
/// registrations (the plug-in's, and the simulator's world's) and the control each takes
/// (SettingControl.h, the rule of the console's Tab), the plug-in's commands, the room's
/// lines, the log's latest events (bounded, as LiveNews keeps them) and the state.
struct Hello {
  std::string plugin;      ///< "tolvek 1.0"
  std::string_view scene;  ///< the scene's constants as JSON (sceneJson())
  const testhost::Console* console;
  const std::deque<std::string>* log;  ///< the events, each a JSON object (EventJson.h)
  LiveState state;
};

/// {"type":"hello","plugin":..,"placeCommand":..,"scene":{..},"clock":{"ticksPerSecond":N,"slowest":N,
///  "fastest":N},"settings":[{"name":..,"value":..,"default":..,"description":..,
///  "min":N|null,"max":N|null,"numeric":B,"control":"switch"|"choice"|"slider"|"text",
///  "choices":[..],"simulator":B,"saved":B}],
///  "commands":[{"name":..,"description":..}],"room":{"arena":[..],"open":[..]},"log":[{event},..],"state":{..}}
std::string helloMessage(const Hello& hello);
/// {"type":"log","events":[{..},...]}: events of the log, in order, each a JSON object
/// (EventJson.h) written as it is.
std::string logMessage(const std::vector<std::string>& events);
/// {"type":"setting","name":..,"value":..}
std::string settingMessage(std::string_view name, std::string_view value);
/// {"type":"state",...}
std::string stateMessage(const LiveState& state);
/// {"type":"error","message":..}: what was wrong with a page's message.
std::string errorMessage(std::string_view message);
/// {"type":"completion","line":..,"start":N,"replacement":..,"choices":[..]}
std::string completionMessage(std::string_view line, const Completion& completion);
/// {"type":"replay","url":..,"bytes":N}: where the replay page of the session so far is to
/// download, and its size.
std::string replayMessage(std::string_view url, std::size_t bytes);

}  // namespace tolvek_sim
