/*
 * Writes to a ".tmp" file next to the resolved target and renames it over the target in commit().
 * A target that cannot be replaced is opened directly instead, as the constructor decides. The
 * destructor removes the temporary file unless the commit succeeded.
 */
#include "tolvek-sim/AtomicFile.h"

#include <system_error>
#include <utility>

namespace tolvek_sim {

namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, status);
  return status ? path : target;
}

bool replaceable(const std::filesystem::path& path) {
  std::error_code status;
  const std::filesystem::file_type type = std::filesystem::status(path, status).type();
  return type == std::filesystem::file_type::regular ||
         type == std::filesystem::file_type::not_found;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path path)
    : path_(std::move(path)), target_(resolved(path_)), direct_(!replaceable(target_)) {
  // Set in the body because temporary_ is declared before direct_ and would be initialized before
  // the flag it depends on.
  temporary_ = direct_ ? target_ : std::filesystem::path(target_.string() + ".tmp");
  out_.open(temporary_, std::ios::binary | (direct_ ? std::ios::out : std::ios::trunc));
}

AtomicFile::~AtomicFile() {
  if (committed_ || direct_) return;
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool AtomicFile::commit(std::string& error) {
  // Flushing first brings buffered write failures to light before the old file is replaced; the
  // close must precede the rename because Windows can refuse to move an open file.
  out_.flush();
  if (!out_.good()) {
    error = "cannot write \"" + path_.string() + "\"";
    return false;
  }
  out_.close();
  if (!direct_) {
    std::error_code status;
    std::filesystem::rename(temporary_, target_, status);
    if (status) {
      error = "cannot write \"" + path_.string() + "\": " + status.message();
      return false;
    }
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

}  // namespace tolvek_sim
