// The picture and the replay page draw the same frame alike. One session (a moving box, a
// ball thrown back by the box and bouncing off the floor, a second ball put down, a camera
// just over the floor, so that floor lines cross its near plane in sight) writes its
// picture and its page at the same moment; the page's viewer draws the page's last frame
// from the page's own data into a context that records every call, and each thing the
// picture writes must stand where the viewer drew it, in the same style: the room's lines,
// the car's, the ball's path, the bounces' rings, the ball and the plug-in's lines.
//
//   TOLVEK_SIM=tolvek-sim [TOLVEK_WORK=folder] node --test SceneAgreementTest.mjs
//
// The picture cuts what it writes at a margin around the canvas and rounds to whole pixels;
// the viewer draws whole lines, unrounded. So each of the viewer's lines is cut here as the
// picture cuts its own (Picture.cpp, in the same arithmetic), then rounded alike: the two
// must then be the same numbers, and only what the picture writes is compared.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import * as viewer from "../../../tolvek-sim/output/page/viewer.js";

/// The picture's margin around the canvas, kPictureMargin in tolvek-sim/output/Picture.h.
const kPictureMargin = 64;

const session = `sim_camera -1536.2 -2300 0.3 0 0 450
tolvek_moving 1
tolvek_x_speed 3
tolvek_x_moving_distance 300
tolvek_z_speed 1
tolvek_z_moving_distance 100
tolvek_bouncyness 0.85
tolvek_place
sim_ball -1000 250 1500 150 0 600
sim_tick 1600
sim_ball -900 -900 400 200 0 300
sim_tick 100
sim_svg picture.svg
sim_replay page.html
`;

const here = path.dirname(fileURLToPath(import.meta.url));
const viewerFile = path.join(here, "../../../tolvek-sim/output/page/viewer.js");
const work = process.env.TOLVEK_WORK ?? fs.mkdtempSync(path.join(os.tmpdir(), "tolvek-scene-"));
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
execFileSync(process.env.TOLVEK_SIM, ["--no-timing", "--quiet", "-"],
             { cwd: work, input: session, stdio: ["pipe", "ignore", "inherit"] });
const svg = fs.readFileSync(path.join(work, "picture.svg"), "utf8");
const page = fs.readFileSync(path.join(work, "page.html"), "utf8");
const between = (text, open, close) => {
  const start = text.indexOf(open);
  assert.notEqual(start, -1, `no ${open}`);
  return text.slice(start + open.length, text.indexOf(close, start + open.length));
};
const data = JSON.parse(between(page, '<script id="replay-data" type="application/json">',
                                "</script>"));
const pageScript = between(page, '<script type="module">\n', "</script>");

// The page's last frame, the moment the picture shows, drawn by the viewer.
const last = data.frames.tick.length - 1;
const view = viewer.replayView(data, last);
const frame = viewer.replayFrame(data, last);
const scene = data.scene;
const drawn = drawnBy((ctx) => viewer.drawFrame(ctx, scene, view, frame));
const [width, height] = view.canvas;
const bounds = { left: -kPictureMargin, top: -kPictureMargin, right: width + kPictureMargin,
                 bottom: height + kPictureMargin };

/// What `draw` does to a 2-D context: each stroke and fill with its style and its path.
function drawnBy(draw) {
  const calls = [];
  let shape = [];
  const ctx = {
    fillStyle: "", strokeStyle: "", lineWidth: 1, globalAlpha: 1,
    fillRect(x, y, w, h) { calls.push({ how: "rect", color: this.fillStyle, x, y, w, h }); },
    beginPath() { shape = []; },
    moveTo(x, y) { shape.push({ op: "move", x, y }); },
    lineTo(x, y) { shape.push({ op: "line", x, y }); },
    arc(x, y, r) { shape.push({ op: "arc", x, y, r }); },
    stroke() {
      calls.push({ how: "stroke", color: this.strokeStyle, width: this.lineWidth,
                   shape: [...shape] });
    },
    fill() {
      calls.push({ how: "fill", color: this.fillStyle, alpha: this.globalAlpha,
                   shape: [...shape] });
    },
  };
  draw(ctx);
  return calls;
}

/// The segments a path strokes, from each point to the next a line joins it to.
function segmentsOf(shape) {
  const segments = [];
  for (let k = 1; k < shape.length; ++k) {
    if (shape[k].op !== "line") continue;
    const from = shape[k - 1];
    segments.push({ from: [from.x, from.y], to: [shape[k].x, shape[k].y] });
  }
  return segments;
}

/// The segment cut to the picture's bounds as Picture.cpp cuts it (Liang and Barsky), or null.
function clipToBounds(s) {
  const dx = s.to[0] - s.from[0];
  const dy = s.to[1] - s.from[1];
  let enter = 0;
  let leave = 1;
  for (const [p, q] of [[-dx, s.from[0] - bounds.left], [dx, bounds.right - s.from[0]],
                        [-dy, s.from[1] - bounds.top], [dy, bounds.bottom - s.from[1]]]) {
    if (p === 0) {
      if (q < 0) return null;
      continue;
    }
    const t = q / p;
    if (p < 0) enter = Math.max(enter, t); else leave = Math.min(leave, t);
  }
  if (enter > leave) return null;
  return {
    from: enter > 0 ? [s.from[0] + dx * enter, s.from[1] + dy * enter] : s.from,
    to: leave < 1 ? [s.from[0] + dx * leave, s.from[1] + dy * leave] : s.to,
  };
}

const rounded = (v) => Math.floor(v + 0.5);
const inBounds = (x, y) => x >= bounds.left && x <= bounds.right && y >= bounds.top &&
                           y <= bounds.bottom;

/// The viewer's segment as the picture would write it: "x1 y1 x2 y2", or null when cut away.
function written(segment) {
  const s = clipToBounds(segment);
  return s && [...s.from, ...s.to].map(rounded).join(" ");
}

/// The attributes of each element `name` in `text`.
function elements(text, name) {
  return [...text.matchAll(new RegExp(`<${name}\\b[^>]*>`, "g"))].map((m) =>
    Object.fromEntries([...m[0].matchAll(/([\w-]+)="([^"]*)"/g)].map((a) => [a[1], a[2]])));
}
/// The opening tag's attributes and the inside of the picture's group `id`.
function group(id) {
  const start = svg.indexOf(`<g id="${id}"`);
  assert.notEqual(start, -1, `the picture has no group ${id}`);
  const inside = svg.slice(start, svg.indexOf("</g>", start));
  return { attributes: elements(inside, "g")[0], inside };
}
const svgLine = (l) => `${l.x1} ${l.y1} ${l.x2} ${l.y2}`;

/// The viewer's strokes of lines in the colours `colors`, in the order drawn, each as the
/// picture would write it: "x1 y1 x2 y2 colour width".
function strokedIn(...colors) {
  return drawn.filter((c) => c.how === "stroke" && colors.includes(c.color) &&
                             c.shape.every((p) => p.op !== "arc"))
    .flatMap((c) => segmentsOf(c.shape).map((s) => [written(s), c.color, c.width]))
    .filter(([line]) => line !== null)
    .map((parts) => parts.join(" "));
}
/// The picture's lines in `text`, as strokedIn gives them.
const svgLines = (text) => elements(text, "line").map(
  (l) => `${l.x1} ${l.y1} ${l.x2} ${l.y2} ${l.stroke} ${Number(l["stroke-width"])}`);

test("the session shows what the comparison needs", () => {
  // A room line cut at the near plane with its cut end inside the canvas: there a near
  // depth of another size would move the end.
  const room = frame.room;
  let cutInSight = false;
  for (let k = 0; k < room.length; k += 7) {
    const s = viewer.worldSegment(scene, view, room.slice(k, k + 3), room.slice(k + 3, k + 6));
    const cutEnd = s && (s.fromCut ? s.from : s.toCut ? s.to : null);
    if (cutEnd && cutEnd[0] >= 0 && cutEnd[0] <= width && cutEnd[1] >= 0 && cutEnd[1] <= height) {
      cutInSight = true;
    }
  }
  assert.ok(cutInSight, "no room line is cut at the near plane in sight");
  const rings = elements(group("ball-path").inside, "circle");
  const ringsIn = (style) => rings.some((r) => r.stroke === style.color);
  assert.ok(ringsIn(scene.palette.boxBounce), "no bounce off the box");
  assert.ok(ringsIn(scene.palette.roomBounce), "no bounce off the room");
  assert.ok(elements(group("ball-path").inside, "polyline").length >= 2, "the path is not broken");
  assert.ok(svg.includes('<circle id="ball"'), "the ball is not in sight");
  assert.ok(elements(group("car").inside, "line").length > 0, "the car is not in sight");
});

test("the page runs the viewer it is compared by", () => {
  assert.ok(pageScript.startsWith(fs.readFileSync(viewerFile, "utf8")),
            "the page's script does not start with viewer.js");
  const script = path.join(work, "page-script.mjs");
  fs.writeFileSync(script, pageScript);
  execFileSync(process.execPath, ["--check", script], { stdio: ["ignore", "ignore", "pipe"] });
});

test("the background", () => {
  const rect = drawn.find((c) => c.how === "rect");
  assert.deepEqual([rect.color, rect.x, rect.y, rect.w, rect.h],
                   [elements(svg, "rect")[0].fill, 0, 0, width, height]);
});

test("the room's lines, cut at the near plane and at the margin", () => {
  const expected = svgLines(group("room").inside);
  assert.deepEqual(strokedIn(...scene.palette.room.map((style) => style.color)), expected);
  assert.ok(expected.length > 20);
});

test("the car's lines", () => {
  const expected = svgLines(group("car").inside);
  assert.deepEqual(strokedIn(scene.palette.car.color), expected);
  assert.ok(expected.length > 0);
});

test("the ball's path, broken where a ball was put down", () => {
  const { attributes, inside } = group("ball-path");
  const style = `${attributes.stroke} ${Number(attributes["stroke-width"])}`;
  const expected = elements(inside, "polyline").flatMap((p) => {
    const points = p.points.split(" ").map((xy) => xy.replace(",", " "));
    return points.slice(1).map((to, k) => `${points[k]} ${to} ${style}`);
  });
  assert.deepEqual(strokedIn(scene.palette.trail.color), expected);
  assert.ok(expected.length > 1000);
});

test("the bounces' rings, off the box and off the room", () => {
  const expected = elements(group("ball-path").inside, "circle").map(
    (c) => `${c.cx} ${c.cy} ${c.r} ${c.stroke} ${c["stroke-width"]}`);
  const actual = drawn.filter((c) => c.how === "stroke" && c.shape[0]?.op === "arc")
    .filter((c) => inBounds(c.shape[0].x, c.shape[0].y))
    .map((c) => `${rounded(c.shape[0].x)} ${rounded(c.shape[0].y)} ${c.shape[0].r} ${c.color} ` +
                `${c.width}`);
  assert.deepEqual(actual, expected);
});

test("the ball, its centre and its radius", () => {
  const [ball] = elements(svg, "circle").filter((c) => c.id === "ball");
  const fills = drawn.filter((c) => c.how === "fill");
  assert.equal(fills.length, 1);
  const [arc] = fills[0].shape;
  assert.deepEqual([rounded(arc.x), rounded(arc.y), Math.fround(arc.r), fills[0].color,
                    fills[0].alpha],
                   [Number(ball.cx), Number(ball.cy), Math.fround(Number(ball.r)), ball.fill,
                    Number(ball["fill-opacity"])]);
});

test("the plug-in's lines", () => {
  const { attributes, inside } = group("plugin-lines");
  const expected = elements(inside, "line").map((l) => {
    const [r, g, b] = l.stroke.match(/\d+/g);
    const color = `rgba(${r},${g},${b},${l["stroke-opacity"]})`;
    return `${svgLine(l)} ${color} ${attributes["stroke-width"]}`;
  });
  const actual = strokedIn(...frame.palette);
  assert.deepEqual(actual, expected);
  assert.equal(expected.length, 12);
});
