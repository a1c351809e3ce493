// A line's colour as red, green, blue and alpha bytes, opaque white unless set.
#pragma once

#include <cstdint>

namespace testhost {

/// A line colour: red, green, blue and alpha bytes.
struct Color {
  std::uint8_t red = 255;    ///< 0 to 255
  std::uint8_t green = 255;  ///< 0 to 255
  std::uint8_t blue = 255;   ///< 0 to 255
  std::uint8_t alpha = 255;  ///< 0 transparent, 255 opaque

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace testhost
