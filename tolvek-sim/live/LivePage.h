// The live page: one HTML file, holding no data of the session, that drives it through its socket.
#pragma once

#include <string>

namespace tolvek_sim {

/// The live page: one HTML file with its style and code inline, which holds no data of the
/// session. It opens the session's socket with the token of its address's fragment
/// (#token=DIGITS), draws each frame with the replay page's viewer, and drives the session
/// through console lines. Its body's data-connection attribute tells how the socket stands:
/// "connecting", "open", "refused" or "closed".
std::string livePage();

}  // namespace tolvek_sim
