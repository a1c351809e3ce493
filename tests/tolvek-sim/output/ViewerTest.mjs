// The replay page's viewer (tolvek-sim/output/page/viewer.js), function by function:
// projection, the cut at the near plane, the ball's radius, the corners, finding the frame
// of a tick, how a frame's path and rings are drawn, and a frame drawn at the size a
// canvas is shown, its past kept in layers drawn once.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  ballRadiusOnScreen, boxCorner, cutAtNearPlane, drawFrame, drawFrameShown, fittedSize,
  frameAtTick, PastLayers, pixelOf, sceneShownAt, viewOf, worldPoint, worldSegment,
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

test("a picture fits its box, keeping its aspect, in whole pixels", () => {
  const cases = [
    { name: "a wide box: as tall as it", box: [1000, 360], size: [640, 360] },
    { name: "a tall box: as wide as it", box: [800, 1000], size: [800, 450] },
    { name: "larger than the canvas", box: [2560, 1440], size: [2560, 1440] },
    { name: "a fraction of a pixel is dropped", box: [1001, 1000], size: [1001, 563] },
    { name: "no room", box: [0, -5], size: [1, 1] },
  ];
  for (const c of cases) assert.deepEqual(fittedSize([1280, 720], ...c.box), c.size, c.name);
  assert.deepEqual(fittedSize([400, 800], 1000, 600), [300, 600], "portrait");
});

test("shown smaller, lines and rings keep their size on screen; shown larger, they grow", () => {
  const scene2 = { ...scene, palette: { ...scene.palette, room: [{ color: "#g", width: 1 }] } };
  const half = sceneShownAt(scene2, 0.5);
  assert.deepEqual(
    [half.palette.trail.width, half.palette.car.width, half.palette.boxBounce.width,
     half.palette.roomBounce.width, half.palette.room[0].width, half.pluginLineWidth,
     half.ringRadius, half.leastBallRadius],
    [2, 4, 4, 4, 2, 3, 12, 2]);
  assert.equal(half.palette.trail.color, "#t");
  assert.equal(half.nearDepth, 1, "the geometry stays");
  assert.equal(scene2.palette.trail.width, 1, "the scene itself is left as it was");
  assert.equal(sceneShownAt(scene2, 1), scene2);
  assert.equal(sceneShownAt(scene2, 2), scene2);
});

test("a frame drawn into a canvas element fills its shown size at the pixel ratio", () => {
  const frame = { room: [], car: null, ball: null, path: { points: [], breaks: [], count: 0 },
                  bounces: { kinds: [], at: [], count: 0 }, lines: [10, 20, 30, 40, 0],
                  palette: ["#fff"] };
  const cases = [
    { name: "half size, twice as fine", shown: [640, 360], ratio: 2, store: [1280, 720],
      scale: 1, width: 3 },
    { name: "larger", shown: [1920, 1080], ratio: 1, store: [1920, 1080], scale: 1.5,
      width: 1.5 },
    { name: "a ratio of a fraction", shown: [1001, 563], ratio: 1.25, store: [1251, 704],
      scale: 1251 / 1280, width: 1.5 * 1280 / 1001 },
    { name: "not laid out yet: at the view's size", shown: [0, 0], ratio: 1,
      store: [1280, 720], scale: 1, width: 1.5 },
  ];
  for (const c of cases) {
    const transforms = [];
    let width = null;  // of the last stroke: the plug-in's lines
    const ctx = new Proxy({}, {
      get(target, name) {
        if (name === "setTransform") return (...args) => transforms.push(args);
        if (name === "stroke") return () => { width = target.lineWidth; };
        return name in target ? target[name] : () => {};
      },
    });
    const canvas = { clientWidth: c.shown[0], clientHeight: c.shown[1], width: 300, height: 150,
                     getContext: () => ctx };
    drawFrameShown(canvas, scene, view, frame, c.ratio);
    assert.deepEqual([canvas.width, canvas.height], c.store, c.name);
    assert.equal(transforms.length, 1, c.name);
    const [a, b, d, e] = transforms[0];
    assert.ok(Math.abs(a - c.scale) < 1e-12 && b === 0 && d === 0, `${c.name}: ${transforms[0]}`);
    assert.ok(Math.abs(e - c.store[1] / 720) < 1e-12, c.name);
    assert.ok(Math.abs(width - c.width) < 1e-12, `${c.name}: the plug-in's lines ${width} wide`);
  }
});

test("the past is drawn once into layers, extended frame by frame, and anew going back", () => {
  // Point k lies 100 k right of the view's axis, 1000 ahead: at x = 640 + 64 k; a bounce
  // off the box at each third point.
  const points = [];
  for (let k = 0; k < 12; ++k) points.push(1000, 100 * k, 100);
  const kinds = Array.from({ length: 12 }, (_, k) => (k % 3 === 0 ? 1 : 0));
  const frameOf = (count) => ({
    room: [], car: null, ball: null, lines: [], palette: [],
    path: { points, breaks: new Array(12).fill(0), count },
    bounces: { kinds, at: points, count },
  });
  const made = [];
  const recording = (name) => new Proxy({}, {
    get(target, key) {
      if (key === "canvas") return { width: 1280, height: 720 };
      return key in target ? target[key] : (...args) => made.push([name, key, ...args]);
    },
    set(target, key, value) { target[key] = value; return true; },
  });
  const layers = [];
  const past = new PastLayers((width, height) => {
    const layer = { width, height, ctx: recording(`layer ${layers.length}`) };
    layer.getContext = () => layer.ctx;
    layers.push(layer);
    return layer;
  });
  const shown = recording("shown");
  /** What drawing the frame of `count` points does: each layer's pieces and rings, and the
      layers drawn into the picture. */
  const draw = (count) => {
    made.length = 0;
    drawFrame(shown, scene, view, frameOf(count), past);
    const of = (name, key) => made.filter(([n, k]) => n === name && k === key)
        .map(([, , x]) => (x - 640) / 64);
    return { lines: of("layer 0", "lineTo"), rings: of("layer 1", "arc"),
             cleared: made.filter(([, k]) => k === "clearRect").length,
             shown: made.filter(([n, k]) => n === "shown" && k === "drawImage").length };
  };
  assert.deepEqual(draw(4), { lines: [1, 2, 3], rings: [0, 3], cleared: 2, shown: 2 });
  assert.deepEqual(layers.map((l) => [l.width, l.height]), [[1280, 720], [1280, 720]]);
  assert.deepEqual(draw(7), { lines: [4, 5, 6], rings: [6], cleared: 0, shown: 2 },
                   "on: only what the frames added");
  assert.deepEqual(draw(7), { lines: [], rings: [], cleared: 0, shown: 2 }, "the same frame");
  assert.deepEqual(draw(3), { lines: [1, 2], rings: [0], cleared: 2, shown: 2 }, "back: anew");
  assert.equal(layers.length, 2, "the layers are made once for a size");
  // Another view draws anew: its pieces where it puts them.
  made.length = 0;
  drawFrame(shown, scene, { ...view, eye: [0, 0, 100] }, frameOf(3), past);
  assert.equal(made.filter(([, k]) => k === "clearRect").length, 2, "another view: anew");
  // Without layers, the whole path and every ring, as before.
  const whole = calls((ctx) => drawFrame(ctx, scene, view, frameOf(7)));
  assert.equal(whole.filter(([name]) => name === "lineTo").length, 6);
  assert.equal(whole.filter(([name]) => name === "arc").length, 3);
});
