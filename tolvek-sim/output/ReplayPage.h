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

/// The replay page, page/page.html with its parts put in: one HTML file with everything
/// inline, which plays the session frame by frame (the plug-in's lines over the world drawn
/// from the same camera, the scene of Scene.h as the picture draws it), with plots of the
/// session and a legend. Its data, JSON in the element #replay-data, holds the scene's
/// constants (`scene`), the views, the plug-in's lines and the frames (with the speed and
/// the box's offset the plots read out), the ticks a second (`tickRate`), the round times
/// the timeline marks (`timeSteps`) and what each bit of a bounce is off (`bounceNames`).
/// Its body's data-ready attribute turns "true" once the first frame is drawn; #tick=N in
/// the address opens it at tick N.
std::string replayPage(const ReplayContent& content);

}  // namespace tolvek_sim
