// The replay page: one HTML file that plays the session frame by frame, with its plots and legend.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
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
/// the box's offset the plots read out, the ball's spin, and the goals the timeline marks,
/// 1 for the +Y net and -1 for the -Y one), the ticks a second (`tickRate`), the round times
/// the timeline marks (`timeSteps`) and what each bit of a bounce is off (`bounceNames`).
/// Its body's data-ready attribute turns "true" once the first frame is drawn; #tick=N in
/// the address opens it at tick N.
std::string replayPage(const ReplayContent& content);

/// The scene's constants (Scene.h) as the `scene` object that page/viewer.js draws with:
/// the replay page's data holds it, and a live page gets it from its session.
std::string sceneJson();

/// `page` with each {{name}} of `parts` replaced by its text. The page is read once, so
/// that no text put in is read as a place for another.
std::string filled(std::string_view page,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> parts);

/// The key of the scene's colours (Scene.h) as HTML list items, one a colour.
std::string colourLegend();

}  // namespace tolvek_sim
