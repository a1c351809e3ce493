// Writing a file whole, the parts alike on every system: the temporary file beside it, the
// removal of those that runs killed left, and the links followed to the file.
#include "tolvek-sim/platform/WriteWholeFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>
#include <system_error>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/WriteWholeFileParts.h"

namespace tolvek_sim {

namespace whole_file {

namespace {

using support::errorText;

/// Closes `descriptor` after writes that went as `fine` says: fine when they and the close
/// went well, else the system's reason.
Expected<> closedWell(int descriptor, bool fine) {
  int reason = errno;
  if (!closeDescriptor(descriptor) && fine) {
    fine = false;
    reason = errno;
  }
  if (!fine) return Failure{errorText(reason)};
  return {};
}

/// A name beside `target` for the next temporary file of this run: the process id and a
/// count keep runs and writes apart.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> count{0};
  return directoryOf(target) /
         ("." + target.filename().string() + "." + std::to_string(processId()) + "." +
          std::to_string(count++) + ".tmp");
}

/// How long a temporary file of a run that is gone stays before another run removes it: far
/// longer than any run takes to write and place one.
constexpr auto kStaleAfter = std::chrono::minutes(10);

/// The process id in a temporary file's name made by temporaryName for `target`
/// (".NAME.PID.N.tmp"), or nothing for any other name.
std::optional<int> temporaryOwner(const std::string& name, const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return std::nullopt;
  const std::string_view rest(name.data() + prefix.size(), name.size() - prefix.size() - 4);
  int process = 0;
  unsigned count = 0;
  const auto [afterId, idError] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
  if (idError != std::errc() || afterId == rest.data() + rest.size() || *afterId != '.') {
    return std::nullopt;
  }
  const auto [end, countError] = std::from_chars(afterId + 1, rest.data() + rest.size(), count);
  if (countError != std::errc() || end != rest.data() + rest.size() || end == afterId + 1) {
    return std::nullopt;
  }
  return process;
}

/// Removes the temporary files that earlier runs, killed before they could place them, left
/// beside `target`: those named as temporaryName names them, of a process no longer running,
/// untouched for kStaleAfter. Once for each target in a run.
void removeStaleTemporaries(const std::filesystem::path& target) {
  static std::set<std::filesystem::path> cleaned;
  if (!cleaned.insert(target).second) return;
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code status;
  for (std::filesystem::directory_iterator entry(directoryOf(target), status), end;
       !status && entry != end; entry.increment(status)) {
    const std::optional<int> owner = temporaryOwner(entry->path().filename().string(), target);
    if (!owner || *owner == processId() || processRunning(*owner)) continue;
    std::error_code timeStatus;
    const auto written = entry->last_write_time(timeStatus);
    if (!timeStatus && now - written >= kStaleAfter) removeFile(entry->path());
  }
}

/// How many names a run tries for its temporary file before it gives up.
constexpr int kTemporaryNames = 100;

}  // namespace

std::filesystem::path directoryOf(const std::filesystem::path& file) {
  const std::filesystem::path parent = file.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

Expected<WriteResult> writeDirectly(const std::filesystem::path& target, std::string_view text) {
  const int descriptor = openForWriting(target, OpenMode::Existing);
  if (descriptor < 0) return Failure{errorText(errno)};
  const bool fine = writeAll(descriptor, text);
  if (Expected<> closed = closedWell(descriptor, fine); !closed) return closed.failure();
  return WriteResult::Written;
}

Expected<std::filesystem::path> writeTemporary(const std::filesystem::path& target,
                                               std::string_view text, const Inherited& inherited) {
  removeStaleTemporaries(target);
  std::filesystem::path temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temporary = temporaryName(target);
    descriptor = openForWriting(temporary, OpenMode::CreateNew, inherited.mode);
    if (descriptor < 0 && (errno != EEXIST || attempt == kTemporaryNames)) {
      return Failure{errorText(errno)};
    }
  }
  const bool fine =
      inherit(descriptor, inherited) && writeAll(descriptor, text) && flushToDisk(descriptor);
  Expected<> closed = closedWell(descriptor, fine);
  if (closed) return temporary;
  removeFile(temporary);
  return closed.failure();
}

Expected<> madeAndRemoved(const std::filesystem::path& target) {
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path trial = temporaryName(target);
    const int descriptor = openForWriting(trial, OpenMode::CreateNew, 0600);
    if (descriptor >= 0) {
      closeDescriptor(descriptor);
      removeFile(trial);
      return {};
    }
    if (errno != EEXIST || attempt == kTemporaryNames) return Failure{errorText(errno)};
  }
}

}  // namespace whole_file

namespace {

/// How many links in a row followedLinks follows, as the system does.
constexpr int kMostLinks = 40;

}  // namespace

std::filesystem::path followedLinks(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path target = std::filesystem::canonical(path, status);
  if (!status) return target;
  if (std::filesystem::exists(path, status)) return path;
  // Missing, or a link to what is missing: its folder as far as it is there, then each link
  // of the last name to the next, up to the system's usual limit of links in a row.
  target = path;
  for (int link = 0; link < kMostLinks; ++link) {
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..") break;
    std::filesystem::path folder = std::filesystem::weakly_canonical(target.parent_path(), status);
    if (status) folder = target.parent_path();
    target = folder / name;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, status))) break;
    const std::filesystem::path next = std::filesystem::read_symlink(target, status);
    if (status) break;
    target = folder / next;
  }
  return target;
}

}  // namespace tolvek_sim
