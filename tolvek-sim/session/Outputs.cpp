#include "tolvek-sim/session/Outputs.h"

#include "tolvek-sim/platform/WholeFile.h"

namespace tolvek_sim {

std::optional<std::string> Outputs::claim(const std::string& path, std::string role) {
  files_.push_back({std::move(role), path, true});
  if (std::optional<std::string> clash = fileClash(files_)) {
    files_.pop_back();
    return *clash + "; each output needs a file of its own";
  }
  return std::nullopt;
}

bool Outputs::write(const std::filesystem::path& path, const char* what, const std::string& text) {
  std::string error;
  if (writeWholeFile(path, text, Placement::Replace, error) == WriteResult::Written) return true;
  if (!failure_)
    failure_ = "cannot write " + std::string(what) + " \"" + path.string() + "\": " + error;
  return false;
}

void Outputs::check() {
  if (!failure_ && check_) failure_ = check_();
}

}  // namespace tolvek_sim
