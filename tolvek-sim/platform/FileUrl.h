// The address a browser opens a file at, from its path.
#pragma once

#include <filesystem>
#include <string>

namespace tolvek_sim {

/// The address a browser opens `path` at: "file:///home/me/a%20b.html", or on Windows
/// "file:///C:/Users/me/a.html". A relative path is taken from the working folder; every
/// byte but letters, digits and -._~/ is written %XX.
std::string fileUrl(const std::filesystem::path& path);

}  // namespace tolvek_sim
