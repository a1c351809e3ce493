// The live page filled in from its files and the replay page's viewer.
#include "tolvek-sim/live/LivePage.h"

#include "tolvek-sim/live/LivePageFiles.h"
#include "tolvek-sim/output/PageFiles.h"
#include "tolvek-sim/output/ReplayPage.h"

namespace tolvek_sim {

std::string livePage() {
  std::string script = kViewerJs;
  for (const char* part :
       {kLiveStateJs, kLiveLogJs, kLiveControlsJs, kLiveSetupJs, kLiveStatusJs, kLiveKeysJs,
        kLiveDownloadJs, kLiveFramesJs, kLivePointerJs, kLiveSocketJs}) {
    script += part;
  }
  return filled(kLiveHtml,
                {{"style", kLiveCss}, {"colour-legend", colourLegend()}, {"script", script}});
}

}  // namespace tolvek_sim
