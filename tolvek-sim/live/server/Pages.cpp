// The open pages: their numbers, what each is handed, and their close.
#include "tolvek-sim/live/server/Pages.h"

#include <utility>

namespace tolvek_sim::server {

ConnectionId Pages::opened(std::shared_ptr<OpenPage> page) {
  // Numbers start at 1, as 0 stands for every page.
  const ConnectionId id = nextId_++;
  if (stopping_) {
    page->shut();
    return id;
  }
  open_.emplace(id, std::move(page));
  count_.store(open_.size());
  inbox_.push({Incoming::Kind::Opened, id, {}, {}});
  return id;
}

void Pages::closed(ConnectionId id) {
  // Not found for a page shut on opening during the stop: the session, never told it opened, is
  // not told it closed.
  if (open_.erase(id) == 0) return;
  count_.store(open_.size());
  inbox_.push({Incoming::Kind::Closed, id, {}, {}});
}

void Pages::handOut(std::vector<Outgoing>& queued) {
  for (Outgoing& out : queued) {
    if (out.to != 0) {
      const auto found = open_.find(out.to);
      // The page may have closed since the session queued this; it is dropped.
      if (found == open_.end()) continue;
      if (out.close) {
        found->second->closeSoon();
      } else {
        found->second->queue(std::move(out.text));
      }
      continue;
    }
    // Each page shares the one text, so it is not moved from.
    for (auto& [id, page] : open_) page->queue(out.text);
  }
  queued.clear();
  // Pages with nothing queued need this too: a new frame alone wakes the I/O thread with `queued`
  // empty.
  for (auto& [id, page] : open_) page->pump();
}

void Pages::closeAll() {
  stopping_ = true;
  for (auto& [id, page] : open_) page->closeSoon();
}

}  // namespace tolvek_sim::server
