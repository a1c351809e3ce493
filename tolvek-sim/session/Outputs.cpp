// An output's file claimed against the run's own, written whole, and its first failure kept.
#include "tolvek-sim/session/Outputs.h"

#include "tolvek-sim/platform/WriteWholeFile.h"

namespace tolvek_sim {

std::optional<std::string> Outputs::claim(const std::string& path, std::string role) const {
  return files_.clash({std::move(role), path, true});
}

std::optional<std::string> Outputs::write(const std::filesystem::path& path, const char* what,
                                          const std::string& text) {
  const Expected<WriteResult> written = writeWholeFile(path, text, Placement::Replace);
  if (written) return {};
  return "cannot write " + std::string(what) + " \"" + path.string() + "\": " + written.reason();
}

void Outputs::fail(const std::string& message) {
  if (!failure_) failure_ = message;
}

void Outputs::check() {
  // An empty std::function throws when called, so check_ is tested before it is asked.
  if (!failure_ && check_) failure_ = check_();
}

}  // namespace tolvek_sim
