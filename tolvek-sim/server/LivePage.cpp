/*
 * Builds the live page as one string, filling the HTML template with style, colour legend and
 * scripts, the viewer's script first.
 */
#include "tolvek-sim/server/LivePage.h"

#include "tolvek-sim/output/PageFiles.h"
#include "tolvek-sim/output/ReplayPage.h"
#include "tolvek-sim/server/LivePageFiles.h"

namespace tolvek_sim {

std::string livePage() {
  return filled(kLiveHtml, {{"style", kLiveCss},
                            {"colour-legend", colourLegend()},
                            {"script", std::string(kViewerJs) + kLiveJs}});
}

}  // namespace tolvek_sim
