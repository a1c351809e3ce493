/*
 * Fills the live page's template with its style, legend and script; the viewer's code comes before
 * the live code that draws with it.
 */
#include "tolvek-sim/live/LivePage.h"

#include "tolvek-sim/live/LivePageFiles.h"
#include "tolvek-sim/output/PageFiles.h"
#include "tolvek-sim/output/ReplayPage.h"

namespace tolvek_sim {

std::string livePage() {
  return filled(kLiveHtml, {{"style", kLiveCss},
                            {"colour-legend", colourLegend()},
                            {"script", std::string(kViewerJs) + kLiveJs}});
}

}  // namespace tolvek_sim
