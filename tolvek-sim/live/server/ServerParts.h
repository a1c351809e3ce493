// What every connection of the server reaches: the server's parts, set up before the I/O
// thread starts and outliving every connection, each behind calls of its own.
#pragma once

#include <string>
#include <utility>

#include "tolvek-sim/live/Inbox.h"
#include "tolvek-sim/live/RequestChecks.h"
#include "tolvek-sim/live/Token.h"

namespace tolvek_sim::server {

class Downloads;
class Outbox;
class Pages;
class WaitingConnections;

/// Handed to each connection as it is made; only the I/O thread reaches the parts through it.
struct ServerParts {
  const Listening& listening;   ///< where the server listens
  const Token& token;           ///< what opens a page's socket
  const std::string& page;      ///< the page's HTML
  Inbox& inbox;                 ///< where what pages send goes
  Downloads& downloads;         ///< what the session offers to download
  WaitingConnections& waiting;  ///< the connections without the token
  Pages& pages;                 ///< the pages whose socket is open
  Outbox& outbox;               ///< what the session sends, and the newest frame

  /// Tells the session of something malformed; `topic` groups what it logs once.
  void problem(std::string topic, std::string text) const {
    inbox.push({Incoming::Kind::Problem, 0, std::move(text), std::move(topic)});
  }
};

}  // namespace tolvek_sim::server
