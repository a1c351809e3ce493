// The live page's frames: each as the session sends it, drawn with the replay page's viewer
// with the ball's trail and its bounces.

function onFrame(message) {
  if (message.ballsPlaced !== ballsPlaced) {
    if (ballsPlaced >= 0 || !message.ball) resetPath();
    ballsPlaced = message.ballsPlaced;
  }
  // The bounces' rings belong to a ball and a box: they go with the ball, and when the box
  // comes or goes (its placement and sizes clear them as they are told).
  if ((frame && frame.ball && !message.ball) || (frame && !frame.box !== !message.box)) {
    clearPast();
    resetPath();
  }
  if (message.ball) {
    path.points.push(...message.ball);
    path.breaks.push(0);
    pathTicks.push(message.tick);
    ++path.count;
  }
  // The trail reaches kTrailSeconds back, and holds at most kPathPoints points.
  let old = 0;
  while (old < path.count && (pathTicks[old] < message.tick - kTrailSeconds * clock.ticksPerSecond ||
                              path.count - old > kPathPoints)) {
    ++old;
  }
  if (old > 0) {
    path.points.splice(0, 3 * old);
    path.breaks.splice(0, old);
    pathTicks.splice(0, old);
    path.count -= old;
  }
  const b = message.newBounces;
  for (let k = 0; k < b.length; k += 4) {
    bounces.kinds.push(b[k]);
    bounces.at.push(b[k + 1], b[k + 2], b[k + 3]);
    ++bounces.count;
  }
  if (bounces.count > 200) {
    bounces.kinds.splice(0, bounces.count - 200);
    bounces.at.splice(0, 3 * (bounces.count - 200));
    bounces.count = 200;
  }
  frame = message;
  $("start-hint").hidden = !!message.box || message.lines.length > 0;
  picture.dataset.tick = message.tick;
  document.body.dataset.boxBounces = message.bounces;
  redraw = true;
}

function resetPath() {
  path.points.length = 0;
  path.breaks.length = 0;
  pathTicks.length = 0;
  path.count = 0;
  redraw = true;
}

/** Clears the rings of the bounces so far. */
function clearPast() {
  bounces.kinds.length = 0;
  bounces.at.length = 0;
  bounces.count = 0;
  redraw = true;
}

/** The arrow of a throw being dragged, in world points, or null. */
let throwArrow = null;
const stage = $("view");

/** Shows the picture as large as the stage allows at the session canvas's aspect, centred,
 * and draws the newest frame into it with the viewer, at the screen's own pixels. */
function draw(time) {
  requestAnimationFrame(draw);
  const animationFrame = [time, false];
  shown.push(animationFrame);
  if (shown.length > kShownKept) shown.shift();
  if (!frame || !scene) return;
  const [width, height] = fittedSize(frame.view.canvas, stage.clientWidth, stage.clientHeight);
  const left = `${Math.floor((stage.clientWidth - width) / 2)}px`;
  const top = `${Math.floor((stage.clientHeight - height) / 2)}px`;
  if (picture.style.width !== `${width}px` || picture.style.height !== `${height}px` ||
      picture.style.left !== left || picture.style.top !== top) {
    Object.assign(picture.style, { width: `${width}px`, height: `${height}px`, left, top });
    redraw = true;
  }
  if (!redraw) return;
  redraw = false;
  animationFrame[1] = frame.tick !== drawnTick;
  drawnTick = frame.tick;
  drawFrameShown(picture, scene, frame.view, {
    room: room[frame.view.world],
    car: frame.car,
    ball: frame.ball,
    path,
    bounces,
    lines: frame.lines,
    palette: frame.palette,
  }, window.devicePixelRatio || 1);
  // The arrow goes over the frame in the view's pixels, the transform the viewer left.
  if (throwArrow) drawArrow(throwArrow);
}
requestAnimationFrame(draw);

function drawArrow(arrow) {
  const a = worldPoint(scene, frame.view, arrow.from);
  const b = worldPoint(scene, frame.view, arrow.to);
  if (!a || !b) return;
  ctx.strokeStyle = "#ffffff";
  ctx.fillStyle = "#ffffff";
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.moveTo(a[0], a[1]);
  ctx.lineTo(b[0], b[1]);
  ctx.stroke();
  const angle = Math.atan2(b[1] - a[1], b[0] - a[0]);
  ctx.beginPath();
  ctx.moveTo(b[0], b[1]);
  ctx.lineTo(b[0] - 12 * Math.cos(angle - 0.4), b[1] - 12 * Math.sin(angle - 0.4));
  ctx.lineTo(b[0] - 12 * Math.cos(angle + 0.4), b[1] - 12 * Math.sin(angle + 0.4));
  ctx.fill();
  ctx.font = "13px monospace";
  ctx.fillText(`${Math.round(arrow.speed)} units/s`, b[0] + 8, b[1] - 8);
}
