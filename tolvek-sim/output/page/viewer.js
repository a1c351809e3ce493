// One frame of a session drawn into a 2-D canvas, by pure functions of three things. The
// replay page feeds it frame by frame from its recording (replayView, replayFrame); a live
// page feeds it the same three objects as each frame arrives. This is its contract:
//
//   drawFrame(ctx, scene, view, frame)
//       draws into the 2-D context `ctx` in the pixels of the view's canvas, as the plug-in
//       drew: x right and y down from the top left, view.canvas[0] by view.canvas[1]. A
//       context of another size takes a transform first, which drawFrameShown does.
//   drawFrameShown(canvas, scene, view, frame, pixelRatio)
//       the same into the <canvas> element `canvas` at the size it is shown (its CSS
//       width and height, which fittedSize gives for a box), sharp at the device's pixel
//       ratio: its pixel store is resized to the shown size times the ratio, the view's
//       pixels are scaled to it, and lines and rings keep at least their width in the
//       canvas's own pixels (sceneShownAt).
//   drawFrameShown(canvas, scene, view, frame, pixelRatio, past)
//       the same, the ball's path and the bounces' rings drawn from `past`, a PastLayers,
//       which draws each once and keeps them from frame to frame: a replay's frames then
//       cost alike from the first to the last.
//
//   scene  the scene's constants, the `scene` object of the replay page's data, which
//          tolvek-sim writes from tolvek-sim/output/Scene.h: `palette` (background; ball,
//          colour and opacity; trail, car, boxBounce, roomBounce, colour and width each;
//          room, the styles of the room's line kinds), pluginLineWidth, carHalfSize,
//          nearDepth, leastBallRadius, ringRadius, boxEdges (corner numbers, two an edge)
//          and cornerBits (the bit of a corner's number for the high side of X, Y and Z)
//   view   how the world is seen: the camera's eye, its unit axes forward, right and up,
//          focal (pixels per unit of slope for a canvas 2 wide), the canvas [width, height]
//          in pixels, and the ball's radius in world units
//   frame  what the frame shows (replayFrame makes it of the page's data): room, the
//          room's lines as x1, y1, z1, x2, y2, z2, kind (an index into palette.room);
//          car and ball, [x, y, z] or null; path, the ball's path so far, {points: x, y, z
//          a point (null, null, null where there was no ball), breaks: 1 where a ball was
//          put down before the point, count}; bounces, {kinds: a number a point (bit 0 off
//          the box, the others off the room), at: x, y, z a point, count}; lines, the
//          plug-in's, in the canvas's pixels, as x1, y1, x2, y2, colour (an index into
//          palette) each; palette, the plug-in's colours as CSS reads them.
//
// tolvek-sim's picture (tolvek-sim/output/Picture.cpp) draws the same scene in SVG with the
// same arithmetic: world points in single precision as the simulator keeps them
// (Math.fround gives back the float that a point's shortest text stands for), the view
// space in double precision (plain numbers), lines cut at the same near depth. Points are
// drawn here where they land, unrounded; the picture rounds them to whole pixels once it
// has cut its lines at a margin around the canvas.

const fround = Math.fround;

/** The dot product of two vectors of three, summed as the simulator sums it. */
function dot(a, b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/** Point i of a list of x, y, z, or null where the list has none. */
export function pointOf(list, i) {
  return list[3 * i] === null ? null : [list[3 * i], list[3 * i + 1], list[3 * i + 2]];
}

/** The world point `p` in the camera's frame: [right, up, depth], depth positive in front. */
export function viewOf(view, p) {
  const eye = view.eye;
  const d = [fround(p[0]) - fround(eye[0]), fround(p[1]) - fround(eye[1]),
             fround(p[2]) - fround(eye[2])];
  return [dot(d, view.right), dot(d, view.up), dot(d, view.forward)];
}

/** How many pixels a world unit across the view spans at `depth`. */
export function pixelsPerUnit(view, depth) {
  return (view.focal * (view.canvas[0] / 2)) / depth;
}

/** Where `v`, a point of the camera's frame with a positive depth, lands on the canvas. */
export function pixelOf(view, v) {
  const scale = pixelsPerUnit(view, v[2]);
  return [view.canvas[0] / 2 + v[0] * scale, view.canvas[1] / 2 - v[1] * scale];
}

/** True when the three coordinates of `v` are finite. */
function finite(v) {
  return Number.isFinite(v[0]) && Number.isFinite(v[1]) && Number.isFinite(v[2]);
}

/** True for a finite point of the camera's frame at or beyond the near depth. */
function inFront(scene, v) {
  return finite(v) && v[2] >= scene.nearDepth;
}

/**
 * The part of the segment a-b of the camera's frame at or beyond the depth `near`, as
 * {from, to, fromCut, toCut}, an end that lay nearer moved onto the near plane and marked
 * cut; null when no part is, or an end is not finite.
 */
export function cutAtNearPlane(a, b, near) {
  if (!finite(a) || !finite(b) || (a[2] < near && b[2] < near)) return null;
  const cut = (behind, front) => {
    const t = (near - behind[2]) / (front[2] - behind[2]);
    return [behind[0] + (front[0] - behind[0]) * t, behind[1] + (front[1] - behind[1]) * t, near];
  };
  const fromCut = a[2] < near;
  const toCut = b[2] < near;
  return { from: fromCut ? cut(a, b) : a, to: toCut ? cut(b, a) : b, fromCut, toCut };
}

/**
 * The world segment a-b on the canvas, cut at the scene's near depth: {from, to, fromCut,
 * toCut} in pixels, or null when none of it lies in front of the camera.
 */
export function worldSegment(scene, view, a, b) {
  const s = cutAtNearPlane(viewOf(view, a), viewOf(view, b), scene.nearDepth);
  if (!s) return null;
  return { from: pixelOf(view, s.from), to: pixelOf(view, s.to), fromCut: s.fromCut,
           toCut: s.toCut };
}

/** Where the world point `p` lands on the canvas, or null when it lies before the near depth. */
export function worldPoint(scene, view, p) {
  const v = viewOf(view, p);
  return inFront(scene, v) ? pixelOf(view, v) : null;
}

/**
 * The ball's radius on the canvas at `depth` in the camera's frame: its size in perspective,
 * at least the scene's least ball radius and at most the canvas's larger side.
 */
export function ballRadiusOnScreen(scene, view, depth) {
  const radius = fround(view.radius) * pixelsPerUnit(view, depth);
  return Math.min(Math.max(radius, scene.leastBallRadius),
                  Math.max(1, view.canvas[0], view.canvas[1]));
}

/** Corner n of the box at `center` with half sizes `half`, numbered by the scene's corner bits. */
export function boxCorner(scene, center, half, n) {
  return [0, 1, 2].map((k) => {
    const h = fround(half[k]);
    return fround(fround(center[k]) + (n & scene.cornerBits[k] ? h : -h));
  });
}

/** The index of the last of the rising `ticks` at or before `tick`, or 0 when none is. */
export function frameAtTick(ticks, tick) {
  let low = 0;
  let high = ticks.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (ticks[middle] <= tick) low = middle; else high = middle - 1;
  }
  return low;
}

/** The view of frame i of a replay page's data. */
export function replayView(data, i) {
  return data.views[data.frames.view[i]];
}

/** What frame i of a replay page's data shows, for drawFrame. */
export function replayFrame(data, i) {
  const F = data.frames;
  return {
    room: data.room[replayView(data, i).world],
    car: pointOf(F.car, i),
    ball: pointOf(F.ball, i),
    path: { points: F.ball, breaks: F.newBall, count: i + 1 },
    bounces: { kinds: F.bounce, at: F.bounceAt, count: i + 1 },
    lines: F.lines[i] === null ? [] : data.lineSets[F.lines[i]],
    palette: data.palette,
  };
}

/** Strokes the segment s of worldSegment, if any, in `style`. */
function strokeSegment(ctx, style, s) {
  if (!s) return;
  ctx.strokeStyle = style.color;
  ctx.lineWidth = style.width;
  ctx.beginPath();
  ctx.moveTo(s.from[0], s.from[1]);
  ctx.lineTo(s.to[0], s.to[1]);
  ctx.stroke();
}

/** A bounce's ring in `style` around the world point `at`, if it lies in front. */
function ring(ctx, scene, view, at, style) {
  const p = worldPoint(scene, view, at);
  if (!p) return;
  ctx.strokeStyle = style.color;
  ctx.lineWidth = style.width;
  ctx.beginPath();
  ctx.arc(p[0], p[1], scene.ringRadius, 0, 2 * Math.PI);
  ctx.stroke();
}

/**
 * Strokes the pieces of the ball's path `path` that join point k - 1 to point k, for k from
 * `from` to `to` (not included). The path runs on while each piece joins the last, uncut, as
 * the picture's polylines do: after an uncut end, the next piece starts there.
 */
function strokePath(ctx, scene, view, path, from, to) {
  ctx.strokeStyle = scene.palette.trail.color;
  ctx.lineWidth = scene.palette.trail.width;
  ctx.beginPath();
  let open = false;
  for (let k = Math.max(1, from); k < to; ++k) {
    const a = pointOf(path.points, k - 1);
    const b = pointOf(path.points, k);
    const s = a && b && !path.breaks[k] ? worldSegment(scene, view, a, b) : null;
    if (!s) {
      open = false;
      continue;
    }
    if (!open) ctx.moveTo(s.from[0], s.from[1]);
    ctx.lineTo(s.to[0], s.to[1]);
    open = !s.toCut;
  }
  ctx.stroke();
}

/** The rings of the bounces `bounces` from `from` to `to` (not included). */
function strokeRings(ctx, scene, view, bounces, from, to) {
  const palette = scene.palette;
  for (let k = from; k < to; ++k) {
    const kinds = bounces.kinds[k];
    if (kinds & 1) ring(ctx, scene, view, pointOf(bounces.at, k), palette.boxBounce);
    if (kinds & ~1) ring(ctx, scene, view, pointOf(bounces.at, k), palette.roomBounce);
  }
}

/**
 * The past of a replay, the ball's path and the bounces' rings up to the frame shown, each
 * drawn once into a layer of its own, a canvas the size of the picture's pixel store that
 * `makeCanvas(width, height)` makes, and extended by what each frame adds as the playback
 * moves on: so a frame costs as much late in a long session as early. Going back, or a
 * change of view, of size or of the scene's widths, draws the layers anew once.
 */
export class PastLayers {
  constructor(makeCanvas) {
    this.makeCanvas = makeCanvas;
    this.trail = null;
    this.rings = null;
    this.drawnFor = null;  // what the layers were drawn for: view, size, widths and data
    this.pathCount = 0;  // the path's points drawn
    this.ringCount = 0;  // the bounces whose rings are drawn
  }

  /**
   * Draws the path and rings of `frame` into `ctx`, whose canvas is the picture's pixel
   * store, as drawFrame would draw them with `scene` and `view`.
   */
  drawInto(ctx, scene, view, frame) {
    const width = ctx.canvas.width;
    const height = ctx.canvas.height;
    const drawnFor = [view, width, height, scene.palette.trail.width, scene.ringRadius,
                      scene.palette.boxBounce.width, scene.palette.roomBounce.width,
                      frame.path.points, frame.bounces.kinds];
    if (!this.drawnFor || drawnFor.some((value, k) => value !== this.drawnFor[k]) ||
        frame.path.count < this.pathCount || frame.bounces.count < this.ringCount) {
      this.start(width, height, view);
      this.drawnFor = drawnFor;
    }
    strokePath(this.trail.getContext("2d"), scene, view, frame.path, this.pathCount,
               frame.path.count);
    strokeRings(this.rings.getContext("2d"), scene, view, frame.bounces, this.ringCount,
                frame.bounces.count);
    this.pathCount = frame.path.count;
    this.ringCount = frame.bounces.count;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(this.trail, 0, 0);
    ctx.drawImage(this.rings, 0, 0);
    ctx.restore();
  }

  /** Empty layers of `width` by `height` pixels that take the view's canvas pixels. */
  start(width, height, view) {
    for (const name of ["trail", "rings"]) {
      if (!this[name] || this[name].width !== width || this[name].height !== height) {
        this[name] = this.makeCanvas(width, height);
      }
      const layer = this[name].getContext("2d");
      layer.setTransform(1, 0, 0, 1, 0, 0);
      layer.clearRect(0, 0, width, height);
      layer.setTransform(width / view.canvas[0], 0, 0, height / view.canvas[1], 0, 0);
    }
    this.pathCount = 0;
    this.ringCount = 0;
  }
}

/**
 * Draws `frame` as `view` sees it into `ctx`, in the pixels of the view's canvas (a context
 * of another size takes a transform first): the background, the room, the car, the ball's
 * path, a ring at each bounce, the ball, and the plug-in's lines over all, where it drew them.
 * With `past`, a PastLayers, the path and the rings come from its layers.
 */
export function drawFrame(ctx, scene, view, frame, past = null) {
  const palette = scene.palette;
  ctx.fillStyle = palette.background;
  ctx.fillRect(0, 0, view.canvas[0], view.canvas[1]);
  const room = frame.room;
  for (let k = 0; k < room.length; k += 7) {
    strokeSegment(ctx, palette.room[room[k + 6]],
                  worldSegment(scene, view, room.slice(k, k + 3), room.slice(k + 3, k + 6)));
  }
  if (frame.car) {
    const corner = (n) => boxCorner(scene, frame.car, scene.carHalfSize, n);
    for (let e = 0; e < scene.boxEdges.length; e += 2) {
      strokeSegment(ctx, palette.car, worldSegment(scene, view, corner(scene.boxEdges[e]),
                                                   corner(scene.boxEdges[e + 1])));
    }
  }
  if (past) {
    past.drawInto(ctx, scene, view, frame);
  } else {
    strokePath(ctx, scene, view, frame.path, 1, frame.path.count);
    strokeRings(ctx, scene, view, frame.bounces, 0, frame.bounces.count);
  }
  if (frame.ball) {
    const v = viewOf(view, frame.ball);
    if (inFront(scene, v)) {
      const p = pixelOf(view, v);
      ctx.fillStyle = palette.ball.color;
      ctx.globalAlpha = palette.ball.opacity;
      ctx.beginPath();
      ctx.arc(p[0], p[1], ballRadiusOnScreen(scene, view, v[2]), 0, 2 * Math.PI);
      ctx.fill();
      ctx.globalAlpha = 1;
    }
  }
  const lines = frame.lines;
  ctx.lineWidth = scene.pluginLineWidth;
  for (let k = 0; k < lines.length; k += 5) {
    ctx.strokeStyle = frame.palette[lines[k + 4]];
    ctx.beginPath();
    ctx.moveTo(lines[k], lines[k + 1]);
    ctx.lineTo(lines[k + 2], lines[k + 3]);
    ctx.stroke();
  }
}

/**
 * The size [width, height] in whole CSS pixels of a picture of `canvas` [width, height]
 * shown as large as it fits in a box `width` by `height`, keeping its aspect; at least a
 * pixel each way.
 */
export function fittedSize(canvas, width, height) {
  const scale = Math.min(width / canvas[0], height / canvas[1]);
  return [Math.max(1, Math.floor(canvas[0] * scale)), Math.max(1, Math.floor(canvas[1] * scale))];
}

/**
 * The scene for a picture shown `scale` times its canvas's size: where that is smaller,
 * its line widths, ring radius and least ball radius grow by 1 / scale, so that they keep
 * on screen the size they have in the canvas's own pixels.
 */
export function sceneShownAt(scene, scale) {
  if (!(scale < 1)) return scene;
  const k = 1 / scale;
  const style = (s) => ({ ...s, width: s.width * k });
  const p = scene.palette;
  return {
    ...scene,
    palette: { ...p, trail: style(p.trail), car: style(p.car), boxBounce: style(p.boxBounce),
               roomBounce: style(p.roomBounce), room: p.room.map(style) },
    pluginLineWidth: scene.pluginLineWidth * k,
    ringRadius: scene.ringRadius * k,
    leastBallRadius: scene.leastBallRadius * k,
  };
}

/**
 * Draws `frame` into the <canvas> element `canvas` at the size it is shown (its client
 * width and height in CSS pixels, or the view's canvas while it has none), its pixel store
 * `pixelRatio` times as fine: the view's canvas pixels scaled to it, the scene as
 * sceneShownAt gives it for that size; the path and rings from `past`, a PastLayers, if given.
 */
export function drawFrameShown(canvas, scene, view, frame, pixelRatio, past = null) {
  const shown = [canvas.clientWidth || view.canvas[0], canvas.clientHeight || view.canvas[1]];
  const width = Math.max(1, Math.round(shown[0] * pixelRatio));
  const height = Math.max(1, Math.round(shown[1] * pixelRatio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext("2d");
  ctx.setTransform(width / view.canvas[0], 0, 0, height / view.canvas[1], 0, 0);
  drawFrame(ctx, sceneShownAt(scene, shown[0] / view.canvas[0]), view, frame, past);
}
