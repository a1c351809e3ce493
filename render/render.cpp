#include "box/BoxEdges.h"
#include "tolvekPlugin/tolvekPlugin.h"

namespace {

// A point passes when either coordinate lies on the canvas. The second point of an edge
// may also stand on the column just right of the canvas (x == width).
bool firstPointPasses(Vector2 p, Vector2 size) {
  return (0 <= p.x && p.x < size.x) || (0 <= p.y && p.y < size.y);
}
bool secondPointPasses(Vector2 p, Vector2 size) {
  return (0 <= p.x && p.x <= size.x) || (0 <= p.y && p.y < size.y);
}

}  // namespace

void tolvekPlugin::render(CanvasWrapper canvas) {
  if (!active || !game->IsInFreeplay()) {
    deactivate();
    return;
  }
  const Vector2 size = canvas.GetSize();
  canvas.SetColor(255, 255, 255, 255);
  for (const BoxEdge& edge : kBoxEdges) {
    const Vector2 a = canvas.Project(box.corners[edge.first]);
    const Vector2 b = canvas.Project(box.corners[edge.second]);
    // Lines are handed to the canvas whole, without clipping.
    if (secondPointPasses(b, size) && firstPointPasses(a, size)) canvas.DrawLine(a, b);
  }
}
