#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/Vector.h"

namespace tolvek_sim {

/// "(x, y, z)" with each component as its shortest text.
std::string vectorText(const Vector& v);

/// The whole word as a whole number, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view word);

}  // namespace tolvek_sim
