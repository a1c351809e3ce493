// The replay page's viewer (tolvek-sim/output/page/viewer.js), function by function:
// projection, the cut at the near plane, the ball's radius, the corners, finding the frame
// of a tick, and how a frame's path and rings are drawn.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  ballRadiusOnScreen, boxCorner, cutAtNearPlane, drawFrame, frameAtTick, pixelOf, viewOf,
  worldPoint, worldSegment,
} from "../../../tolvek-sim/output/page/viewer.js";

// The camera at (0, 0, 100) looking along +X: its right is +Y, its up +Z, a field of view of
// 90 degrees on a canvas of 1280 x 720.
const view = { eye: [0, 0, 100], forward: [1, 0, 0], right: [0, 1, 0], up: [0, 0, 1], focal: 1,
               canvas: [1280, 720], radius: 92.75 };
const scene = {
  nearDepth: 1, leastBallRadius: 1, ringRadius: 6, cornerBits: [1, 4, 2],
  carHalfSize: [60, 42, 18], boxEdges: [], pluginLineWidth: 1.5,
  palette: { background: "#000", ball: { color: "#b", opacity: 0.5 },
             trail: { color: "#t", width: 1 }, car: { color: "#c", width: 2 },
             boxBounce: { color: "#x", width: 2 }, roomBounce: { color: "#r", width: 2 },
             room: [] },
};

test("a point lands where its view slope puts it; world points are floats", () => {
  assert.deepEqual(viewOf(view, [1000, 200, 150]), [200, 50, 1000]);
  // 640 + 200 * 640 / 1000 and 360 - 50 * 640 / 1000.
  assert.deepEqual(pixelOf(view, [200, 50, 1000]), [768, 328]);
  assert.deepEqual(worldPoint(scene, view, [1000, 200, 150]), [768, 328]);
  // The simulator keeps 0.1 as the float nearest it, and the viewer as well.
  assert.equal(viewOf({ ...view, eye: [0, 0, 0] }, [0.1, 0, 0])[2], Math.fround(0.1));
  assert.equal(worldPoint(scene, view, [0.5, 0, 100]), null, "nearer than the near depth");
  assert.deepEqual(worldPoint(scene, view, [1, 0, 100]), [640, 360], "at the near depth");
  assert.equal(worldPoint(scene, view, [Infinity, 0, 100]), null);
});

test("a segment is cut where it crosses the near plane, at either end", () => {
  const front = [200, 0, 1000];
  const behind = [200, 0, -1000];
  // At 1 of depth, 1001 / 2000 of the way from the end behind.
  const cut = [200, 0, 1];
  assert.deepEqual(cutAtNearPlane(front, behind, 1),
                   { from: front, to: cut, fromCut: false, toCut: true });
  assert.deepEqual(cutAtNearPlane(behind, front, 1),
                   { from: cut, to: front, fromCut: true, toCut: false });
  assert.deepEqual(cutAtNearPlane(front, [0, 0, 1], 1),
                   { from: front, to: [0, 0, 1], fromCut: false, toCut: false }, "on the plane");
  assert.deepEqual(cutAtNearPlane([0, 0, 1], front, 1),
                   { from: [0, 0, 1], to: front, fromCut: false, toCut: false });
  assert.equal(cutAtNearPlane(behind, [0, 0, 0.5], 1), null, "wholly nearer");
  assert.equal(cutAtNearPlane(front, [NaN, 0, 10], 1), null);
  assert.equal(cutAtNearPlane(front, [0, 0, Infinity], 1), null);
  // The cut end of the world segment lands at 200 units right at 1 of depth: far right.
  const s = worldSegment(scene, view, [1000, 200, 100], [-1000, 200, 100]);
  assert.deepEqual([s.from, s.to, s.toCut], [[768, 360], [640 + 200 * 640, 360], true]);
  assert.deepEqual(worldSegment({ ...scene, nearDepth: 2 }, view, [1000, 200, 100],
                                [-1000, 200, 100]).to, [640 + 100 * 640, 360]);
});

test("the ball's radius is its size in perspective, within the least radius and the canvas", () => {
  const cases = [
    { name: "in perspective", depth: 1000, radius: Math.fround(92.75) * 640 / 1000 },
    { name: "far off", depth: 1e7, radius: 1 },
    { name: "at the eye", depth: 1, radius: 1280 },
  ];
  for (const c of cases) {
    assert.equal(ballRadiusOnScreen(scene, view, c.depth), c.radius, c.name);
  }
  assert.equal(ballRadiusOnScreen({ ...scene, leastBallRadius: 2 }, view, 1e7), 2);
  assert.equal(ballRadiusOnScreen(scene, { ...view, canvas: [100, 300] }, 1), 300, "taller");
});

test("corners are numbered by the scene's bits, in single precision", () => {
  const center = [0.1, 10, 100];
  const half = [60, 42, 18];
  assert.deepEqual(boxCorner(scene, center, half, 0),
                   [Math.fround(Math.fround(0.1) - 60), -32, 82]);
  const high = (n) => boxCorner(scene, center, half, n).map((v, k) => v > center[k]);
  assert.deepEqual(high(1), [true, false, false]);
  assert.deepEqual(high(2), [false, false, true]);
  assert.deepEqual(high(4), [false, true, false]);
  assert.deepEqual(boxCorner(scene, center, half, 7),
                   [Math.fround(Math.fround(0.1) + 60), 52, 118]);
});

test("the frame of a tick is the last at or before it", () => {
  const ticks = [0, 2, 4, 6];
  const cases = [[-5, 0], [0, 0], [1, 0], [2, 1], [5, 2], [6, 3], [100, 3]];
  for (const [tick, frame] of cases) assert.equal(frameAtTick(ticks, tick), frame, `tick ${tick}`);
  assert.equal(frameAtTick([7], 3), 0);
  assert.equal(frameAtTick([], 3), 0);
});

/// The calls `draw` makes to a 2-D context, each a list of its name and arguments, with the
/// stroke style at each stroke.
function calls(draw) {
  const made = [];
  const ctx = new Proxy({ fillStyle: "", strokeStyle: "" }, {
    get(target, name) {
      if (name in target) return target[name];
      return (...args) => made.push(name === "stroke" ? [name, target.strokeStyle]
                                                      : [name, ...args]);
    },
  });
  draw(ctx);
  return made;
}

test("the path breaks where a ball was put down or there was none, and rings mark bounces", () => {
  // Point k lies 100 k right of the view's axis, 1000 ahead: at x = 640 + 64 k.
  const at = (k) => [1000, 100 * k, 100];
  const points = [...at(0), ...at(1), ...at(2), ...at(3), null, null, null, ...at(5), ...at(6)];
  const frame = {
    room: [], car: null, ball: null, lines: [], palette: [],
    path: { points, breaks: [0, 0, 1, 0, 0, 0, 0], count: 7 },
    // Off the box; off the room (a surface's bit, the fourth here); off both at once.
    bounces: { kinds: [1, 0, 8, 3, 0, 0, 0], at: points, count: 7 },
  };
  const made = calls((ctx) => drawFrame(ctx, scene, view, frame));
  const path = made.filter(([name]) => name === "moveTo" || name === "lineTo");
  assert.deepEqual(path.map(([name, x, y]) => `${name} ${x} ${y}`), [
    "moveTo 640 360", "lineTo 704 360", "moveTo 768 360", "lineTo 832 360", "moveTo 960 360",
    "lineTo 1024 360"]);
  const rings = made.filter(([name]) => name === "stroke").slice(1).map(([, style]) => style);
  assert.deepEqual(rings, ["#x", "#r", "#x", "#r"], "box, room, and both at once");
});
