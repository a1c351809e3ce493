// The downloads the session offers its pages: each page's latest, served once at its own
// address, within a bound of bytes for all of them together.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tolvek-sim/live/Inbox.h"

namespace tolvek_sim::server {

/// What the session offers a page to download, at its path.
struct Download {
  std::string path;      ///< the address it is served at, with a fresh token in it
  std::string fileName;  ///< the name the browser saves it as
  std::string body;      ///< the HTML served
};

/// Called from two threads: the session's thread offers and forgets, the I/O thread finds
/// and takes; each call locks for itself alone.
class Downloads {
 public:
  /// Holds at most `mostBytes` bytes of downloads, offered and on their way together.
  explicit Downloads(std::size_t mostBytes) : mostBytes_(mostBytes) {}

  /// On the session's thread: offers `download` to `page`, replacing what it was offered
  /// before; false, offering nothing, when that would hold more than the bound.
  bool offer(ConnectionId page, Download download);
  /// On the session's thread: forgets what `page`, which closed, was offered.
  void forget(ConnectionId page);
  /// On the I/O thread: the download at `target`, or null; `take` forgets it, so that a GET
  /// fetches it once. Its bytes count until the last holder lets it go, which may be a
  /// response that outlives the downloads.
  std::shared_ptr<const Download> find(std::string_view target, bool take);

 private:
  const std::size_t mostBytes_;
  std::mutex mutex_;  ///< guards offered_
  /// The download offered to each page and not yet fetched.
  std::map<ConnectionId, std::shared_ptr<const Download>> offered_;
  /// The bytes of every download offered or on its way; each download's own count gives its
  /// bytes back, on whichever thread lets it go last.
  std::shared_ptr<std::atomic<std::size_t>> heldBytes_ =
      std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace tolvek_sim::server
