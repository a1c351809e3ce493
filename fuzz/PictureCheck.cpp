// A picture's coordinates read back and bounded, and cameras picked at random to draw it from.
#include "fuzz/PictureCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "fuzz/Check.h"
#include "support/NumberText.h"
#include "tolvek-sim/output/Picture.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::fuzz {

namespace {

/// The number of the attribute `name` in the picture's opening svg tag.
double headerNumber(const std::string& svg, const std::string& name) {
  // The first match in the whole text counts, so the svg tag has to come before any other
  // attribute whose name ends in `name`.
  const std::size_t at = svg.find(name + "=\"");
  check(at != std::string::npos, "the picture has a " + name);
  return std::strtod(svg.c_str() + at + name.size() + 2, nullptr);
}

/// A next pseudo-random number from `state` (splitmix64).
std::uint64_t nextRandom(std::uint64_t& state) {
  // Only this addition changes the caller's state; the mixing below works on a copy. Unsigned
  // arithmetic wraps, so overflow is well defined.
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

/// A coordinate from -`range` to `range`.
float coordinate(std::uint64_t& state, double range) {
  // The remainder runs from 0 to 2000000, so the factor runs from -1 to 1 in millionths: 500000
  // gives -0.5, which a range of 2000 turns into -1000.
  return static_cast<float>((static_cast<double>(nextRandom(state) % 2000001) / 1e6 - 1) * range);
}

}  // namespace

void checkPicture(const std::string& svg) {
  // For a 1280 by 720 picture this is 1280, which allows coordinates from -1280 to 2560, widened
  // by the margin at both ends.
  const double largest = std::max({1.0, headerNumber(svg, "width"), headerNumber(svg, "height")});
  const double low = -tolvek_sim::kPictureMargin - largest;
  const double high = largest + tolvek_sim::kPictureMargin + largest;
  // The leading space keeps a name from matching the tail of a longer one.
  for (const std::string_view name :
       {" x1=\"", " y1=\"", " x2=\"", " y2=\"", " cx=\"", " cy=\"", " r=\"", " points=\""}) {
    for (std::size_t at = svg.find(name); at != std::string::npos; at = svg.find(name, at + 1)) {
      const std::size_t start = at + name.size();
      const std::string value = svg.substr(start, svg.find('"', start) - start);
      const char* next = value.c_str();
      while (*next != '\0') {
        char* end = nullptr;
        const double number = std::strtod(next, &end);
        // Where strtod reads nothing it leaves `end` at `next`, and the loop would never advance.
        check(end != next, "a number in " + std::string(name) + value);
        check(std::isfinite(number) && number >= low && number <= high,
              std::string(name) + value + " lies far off the canvas");
        next = end;
        while (*next == ',' || *next == ' ') ++next;
      }
    }
  }
  const std::size_t ball = svg.find("<circle id=\"ball\"");
  if (ball != std::string::npos) {
    const std::size_t at = svg.find(" r=\"", ball) + 4;
    const double radius = std::strtod(svg.c_str() + at, nullptr);
    // Tighter than the loop above, which lets a radius of zero or below pass.
    check(radius >= 1 && radius <= largest, "the ball's radius is " + std::to_string(radius));
  }
}

void checkPicturesFromCameras(tolvek_sim::Simulator& session, std::uint64_t seed) {
  std::uint64_t state = seed;
  for (int view = 0; view < 3; ++view) {
    // The first near the box, then ever farther off.
    const double range = view == 0 ? 2000 : view == 1 ? 1e5 : 3e38;
    std::string line = "sim_camera";
    for (int i = 0; i < 6; ++i) line += " " + ::support::floatText(coordinate(state, range));
    // The remainder is 0 to 178, so the last number is 1 to 179, never 0 or 180.
    line += " " + std::to_string(1 + nextRandom(state) % 179);
    session.runLine(line, 0);
    checkPicture(session.outputs().picture());
  }
}

}  // namespace tolvek::fuzz
