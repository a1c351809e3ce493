#include "tolvek-sim/AtomicFile.h"

#include <system_error>
#include <utility>

namespace simulator {

AtomicFile::AtomicFile(std::filesystem::path path)
    : path_(std::move(path)),
      temporary_(path_.string() + ".tmp"),
      out_(temporary_, std::ios::binary | std::ios::trunc) {}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool AtomicFile::commit(std::string& error) {
  out_.flush();
  if (!out_.good()) {
    error = "cannot write \"" + path_.string() + "\"";
    return false;
  }
  out_.close();
  std::error_code status;
  std::filesystem::rename(temporary_, path_, status);
  if (status) {
    error = "cannot write \"" + path_.string() + "\": " + status.message();
    return false;
  }
  committed_ = true;
  return true;
}

bool AtomicFile::write(const std::filesystem::path& path, std::string_view text,
                       std::string& error) {
  AtomicFile file(path);
  file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  return file.commit(error);
}

}  // namespace simulator
