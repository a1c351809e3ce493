// The downloads offered to the pages, each found by its address in a time that tells nothing
// of where it differs.
#include "tolvek-sim/live/server/Downloads.h"

#include <utility>

namespace tolvek_sim::server {

namespace {

/// True when `path` is `target`, taking as long whatever the target holds (as Token::matches).
bool samePath(std::string_view path, std::string_view target) {
  if (path.size() != target.size()) return false;
  unsigned char differs = 0;
  for (std::size_t i = 0; i < target.size(); ++i) {
    differs |= static_cast<unsigned char>(path[i] ^ target[i]);
  }
  return differs == 0;
}

}  // namespace

bool Downloads::offer(ConnectionId page, Download download) {
  const std::size_t bytes = download.body.size();
  const std::lock_guard lock(mutex_);
  // What the page was offered before goes first: a page fetches the latest it asked for.
  offered_.erase(page);
  if (heldBytes_->load() + bytes > mostBytes_) return false;
  *heldBytes_ += bytes;
  offered_[page] = std::shared_ptr<const Download>(
      new Download(std::move(download)), [held = heldBytes_, bytes](const Download* done) {
        *held -= bytes;
        delete done;
      });
  return true;
}

void Downloads::forget(ConnectionId page) {
  const std::lock_guard lock(mutex_);
  offered_.erase(page);
}

std::shared_ptr<const Download> Downloads::find(std::string_view target, bool take) {
  const std::lock_guard lock(mutex_);
  for (auto kept = offered_.begin(); kept != offered_.end(); ++kept) {
    if (!samePath(kept->second->path, target)) continue;
    std::shared_ptr<const Download> found = kept->second;
    if (take) offered_.erase(kept);
    return found;
  }
  return nullptr;
}

}  // namespace tolvek_sim::server
