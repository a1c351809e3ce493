// Small texts the simulator writes and reads: "(x, y, z)", markup escaped, counts, whole numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/Vector.h"

namespace tolvek_sim {

/// "(x, y, z)" with each component as its shortest text, held in place: writing it to a
/// stream allocates nothing.
class VectorText {
 public:
  explicit VectorText(const Vector& v);
  std::string_view view() const { return {text_.data(), size_}; }
  friend std::ostream& operator<<(std::ostream& out, const VectorText& text) {
    return out.write(text.text_.data(), static_cast<std::streamsize>(text.size_));
  }

 private:
  std::array<char, 64> text_;  ///< room for three floats of up to 15 bytes and the separators
  std::size_t size_;
};

/// "(x, y, z)" with each component as its shortest text.
std::string vectorText(const Vector& v);

/// The text with <, > and & written as markup entities, for SVG and HTML.
std::string escapedMarkup(std::string_view text);

/// "1 tick", "2 ticks": the count with the noun, made plural by an s unless it is 1.
std::string counted(std::int64_t count, std::string_view noun);

/// The whole word as a whole number, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view word);

}  // namespace tolvek_sim
