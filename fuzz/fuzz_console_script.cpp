// Console scripts run by the simulator with the real plug-in loaded: settings, plug-in
// commands and the simulator's own lines, ticks, frames and pictures. Each input runs
// bounded (see BoundedScript: its ticks are capped, its sim_replay lines dropped, and a
// picture is drawn and checked where a sim_svg line stood instead of written), in a fresh
// session, so that it reproduces alone and no state piles up from earlier inputs. At the end
// the picture is drawn from cameras that the input picks, and checked too, and the log must
// hold no control character but the ends of its lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/BoundedScript.h"
#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "fuzz/PictureCheck.h"
#include "tolvek-sim/session/Simulator.h"

using tolvek::fuzz::BoundedScript;
using tolvek::fuzz::boundedScript;
using tolvek::fuzz::check;
using tolvek::fuzz::checkPicture;
using tolvek::fuzz::checkPicturesFromCameras;
using tolvek::fuzz::loadBuiltPlugin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const BoundedScript script = boundedScript(input);
  std::ostringstream log;
  tolvek_sim::Simulator session(log);
  loadBuiltPlugin(session, log);
  std::istringstream lines(script.text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    session.runLine(line, ++number);
    const auto& pictures = script.pictureLines;
    if (std::find(pictures.begin(), pictures.end(), number) != pictures.end()) {
      checkPicture(session.outputs().picture());
    }
  }
  check(session.ticks() == script.ticks, "the script ran " + std::to_string(script.ticks) +
                                             " ticks, the simulator counts " +
                                             std::to_string(session.ticks()));
  // What the log shows is escaped on its way out: nothing typed reaches the terminal raw.
  const std::string shown = log.str();
  const auto raw = std::find_if(shown.begin(), shown.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7f;
  });
  check(raw == shown.end(), "the log holds a raw control character: " + shown);
  checkPicturesFromCameras(session, std::hash<std::string_view>{}(input));
  return 0;
}
