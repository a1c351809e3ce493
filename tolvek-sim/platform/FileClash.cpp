/*
 * Finds the first pair of a run's files that would collide. Each path is resolved once into an
 * identity, and the pairs are then compared in list order, asking the file system where both exist
 * and comparing resolved paths otherwise. The answer holds only for the moment of the check, since
 * files may appear or links change later.
 */
#include "tolvek-sim/platform/FileClash.h"

#include <algorithm>
#include <cwctype>
#include <system_error>

#include "tolvek-sim/platform/WholeFile.h"

namespace tolvek_sim {

namespace {

/// What a path leads to, for telling files apart.
struct Identity {
  bool exists = false;
  bool regular = false;
  std::filesystem::path resolved;  ///< absolute, with links followed and names normalised
};

Identity identityOf(const std::filesystem::path& path) {
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(path, status);
  Identity identity;
  // A failed status query counts as not existing unless the path is a device, which then also
  // counts as not regular.
  identity.exists = (!status && std::filesystem::exists(kind)) || isDevice(path);
  identity.regular = identity.exists && std::filesystem::is_regular_file(kind);
  std::filesystem::path absolute = std::filesystem::absolute(path, status);
  if (status) absolute = path;
  identity.resolved = followedLinks(absolute).lexically_normal();
  return identity;
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
#if defined(_WIN32)
  const std::wstring x = a.wstring();
  const std::wstring y = b.wstring();
  return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                    [](wchar_t p, wchar_t q) { return std::towlower(p) == std::towlower(q); });
#else
  return a == b;
#endif
}

bool oneFile(const RunFile& a, const Identity& ia, const RunFile& b, const Identity& ib) {
  // This comes first, so that two outputs sent to /dev/null never reach the comparisons below.
  if ((ia.exists && !ia.regular) || (ib.exists && !ib.regular)) return false;
  if (ia.exists && ib.exists) {
    std::error_code status;
    const bool same = std::filesystem::equivalent(a.path, b.path, status);
    // If the system cannot compare the two, the resolved paths decide.
    if (!status) return same;
  }
  return samePath(ia.resolved, ib.resolved);
}

}  // namespace

std::optional<std::string> fileClash(const std::vector<RunFile>& files) {
  std::vector<Identity> identities;
  identities.reserve(files.size());
  for (const RunFile& file : files) identities.push_back(identityOf(file.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // Two readers of one file do not disturb each other.
      if (!files[i].written && !files[j].written) continue;
      if (!oneFile(files[i], identities[i], files[j], identities[j])) continue;
      return files[i].role + " \"" + files[i].path.string() + "\" and " + files[j].role + " \"" +
             files[j].path.string() + "\" are one file";
    }
  }
  return std::nullopt;
}

}  // namespace tolvek_sim
