#pragma once

#include <string>
#include <vector>

#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// What the replay page shows.
struct ReplayContent {
  const Recording* recording;       ///< the session's frames
  std::vector<std::string> legend;  ///< the settings in force, a line each
};

/// The replay page: one HTML file with everything inline, which plays the session frame by
/// frame (the plug-in's lines over the world drawn from the same camera), with plots of
/// the session and a legend. Its body's data-ready attribute turns "true" once the first
/// frame is drawn; #tick=N in the address opens it at tick N.
std::string replayPage(const ReplayContent& content);

/// The page's script.
extern const char* const kReplayScript;
/// The page's style sheet.
extern const char* const kReplayStyle;

}  // namespace tolvek_sim
