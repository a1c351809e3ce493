// The plug-in's frame: each of the box's edges projected, and drawn white when both ends pass.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "box/BoxEdges.h"
#include "tolvekPlugin/tolvekPlugin.h"

namespace {

/// The frame's on-canvas tests, set up once from the canvas size. A point passes when
/// either coordinate lies on the canvas; the second point of an edge may also stand on the
/// column just right of it (x == width). Each test of a coordinate c against [0, limit) is
/// one comparison of c read as unsigned: a negative c reads as 2^31 or more, above every
/// limit, and a limit of 0 lets nothing pass.
class CanvasTests {
 public:
  explicit CanvasTests(Vector2 size)
      : firstX_(below(size.x)), secondX_(size.x < 0 ? 0 : below(size.x) + 1), y_(below(size.y)) {}

  bool firstPointPasses(Vector2 p) const { return within(p.x, firstX_) || within(p.y, y_); }
  bool secondPointPasses(Vector2 p) const { return within(p.x, secondX_) || within(p.y, y_); }

 private:
  /// The limit of [0, size): size itself, or 0 when it is negative.
  static std::uint32_t below(std::int32_t size) {
    return size < 0 ? 0 : static_cast<std::uint32_t>(size);
  }
  static bool within(std::int32_t c, std::uint32_t limit) {
    return static_cast<std::uint32_t>(c) < limit;
  }

  std::uint32_t firstX_;   ///< x of a first point lies in [0, width)
  std::uint32_t secondX_;  ///< x of a second point lies in [0, width]
  std::uint32_t y_;        ///< y of either lies in [0, height)
};

}  // namespace

void tolvekPlugin::render(CanvasWrapper canvas) {
  if (!active || !game->IsInFreeplay()) {
    deactivate();
    return;
  }
  const CanvasTests tests(canvas.GetSize());
  canvas.SetColor(255, 255, 255, 255);
  const auto drawEdge = [&](const Vector& first, const Vector& second) {
    const Vector2 a = canvas.Project(first);
    const Vector2 b = canvas.Project(second);
    // Lines are handed to the canvas whole, without clipping.
    if (tests.secondPointPasses(b) && tests.firstPointPasses(a)) canvas.DrawLine(a, b);
  };
  // Unrolled, in the table's order, so that each edge finds its corners at fixed places.
  const auto drawEach = [&]<std::size_t... E>(std::index_sequence<E...>) {
    (drawEdge(box.corners[kBoxEdges[E].first], box.corners[kBoxEdges[E].second]), ...);
  };
  drawEach(std::make_index_sequence<kBoxEdges.size()>{});
}
