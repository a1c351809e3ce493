// The live page's pointer on the picture: the camera turned and zoomed, a ball thrown, the
// car put.

/** The point of the session's canvas under a pointer event. */
function canvasPoint(event) {
  const box = picture.getBoundingClientRect();
  return [((event.clientX - box.left) * frame.view.canvas[0]) / box.width,
          ((event.clientY - box.top) * frame.view.canvas[1]) / box.height];
}

/** Where the ray through canvas point `c` meets the plane z = `height`, or null. */
function groundPoint(c, height) {
  const v = frame.view;
  const half = v.canvas[0] / 2;
  const a = (c[0] - v.canvas[0] / 2) / (v.focal * half);
  const b = (v.canvas[1] / 2 - c[1]) / (v.focal * half);
  const d = [0, 1, 2].map((k) => v.forward[k] + a * v.right[k] + b * v.up[k]);
  if (Math.abs(d[2]) < 1e-9) return null;
  const t = (height - v.eye[2]) / d[2];
  if (t <= 0) return null;
  return [0, 1, 2].map((k) => v.eye[k] + t * d[k]);
}

const round = (x) => Math.round(x);
const tool = () => document.querySelector('input[name="tool"]:checked').value;
for (const input of document.querySelectorAll('input[name="tool"]')) {
  input.addEventListener("change", () => { picture.className = tool(); });
}

/** The camera as the page turns it: about the box's centre while the box is drawn, about
 * what it looks at otherwise, the eye where it is. */
function orbitOf(view) {
  const box = frame.box;
  const target = box ? [0, 1, 2].map((k) => (box[k] + box[k + 3]) / 2) : view.target;
  const offset = [0, 1, 2].map((k) => view.eye[k] - target[k]);
  const distance = Math.hypot(...offset);
  return {
    target,
    distance,
    azimuth: Math.atan2(offset[1], offset[0]),
    elevation: Math.asin(offset[2] / distance),
    fov: view.fov,
  };
}

/** The camera message's words, sim_camera's: the eye, the target and the field of view. */
function cameraWords(o) {
  const eye = [o.target[0] + o.distance * Math.cos(o.elevation) * Math.cos(o.azimuth),
               o.target[1] + o.distance * Math.cos(o.elevation) * Math.sin(o.azimuth),
               o.target[2] + o.distance * Math.sin(o.elevation)];
  return `${eye.map(round).join(" ")} ${o.target.map(round).join(" ")} ${round(o.fov)}`;
}

let drag = null;
let cameraSent = 0;
let cameraTimer = null;
let lastCamera = "";
function sendCamera(orbit, now) {
  const wait = kCameraEvery - (performance.now() - cameraSent);
  if (cameraTimer) clearTimeout(cameraTimer);
  cameraTimer = null;
  if (now || wait <= 0) {
    const words = cameraWords(orbit);
    if (words === lastCamera) return;
    lastCamera = words;
    cameraSent = performance.now();
    send({ type: "camera", text: words });
  } else {
    cameraTimer = setTimeout(() => sendCamera(orbit, true), wait);
  }
}

/** Puts the camera where the session started it, turned to the box while it is drawn. */
function resetCamera() {
  if (!frame) return;
  const box = frame.box;
  const target = box ? [0, 1, 2].map((k) => (box[k] + box[k + 3]) / 2) : kStartTarget;
  sendCamera(orbitOf({ eye: kStartEye.map((x, k) => x - kStartTarget[k] + target[k]),
                       target, fov: 90 }), true);
}

picture.addEventListener("pointerdown", (event) => {
  if (!frame || event.button !== 0) return;
  picture.setPointerCapture(event.pointerId);
  const at = canvasPoint(event);
  drag = { tool: tool(), start: at, moved: false, orbit: orbitOf(frame.view),
           from: groundPoint(at, 0) };
});

picture.addEventListener("pointermove", (event) => {
  if (!drag) return;
  const at = canvasPoint(event);
  const dx = at[0] - drag.start[0];
  const dy = at[1] - drag.start[1];
  if (Math.hypot(dx, dy) > 4) drag.moved = true;
  if (drag.tool === "camera" && drag.moved) {
    const o = drag.orbit;
    drag.now = { ...o, azimuth: o.azimuth - dx * 0.005,
                 elevation: Math.min(1.5, Math.max(0.03, o.elevation + dy * 0.005)) };
    sendCamera(drag.now, false);
  } else if (drag.tool === "throw" && drag.from) {
    const to = groundPoint(at, 0);
    if (to) {
      const v = throwVelocity(drag.from, to);
      throwArrow = { from: drag.from, to, speed: Math.hypot(...v) };
      redraw = true;
    }
  }
});

/** The velocity of a ball thrown from `from` with the drag to `to` on the floor: twice the
 * drag a second along the floor, and half as fast upwards, so that it flies in an arc. */
function throwVelocity(from, to) {
  const vx = 2 * (to[0] - from[0]);
  const vy = 2 * (to[1] - from[1]);
  return [vx, vy, 0.5 * Math.hypot(vx, vy)];
}

picture.addEventListener("pointerup", (event) => {
  if (!drag) return;
  const done = drag;
  drag = null;
  throwArrow = null;
  redraw = true;
  if (done.tool === "camera" && done.now) sendCamera(done.now, true);
  if (done.tool === "car" && !done.moved) {
    const at = groundPoint(canvasPoint(event), 0);
    if (at) runLine(`sim_car ${round(at[0])} ${round(at[1])} 17`);
  }
  if (done.tool === "throw" && done.from && done.moved) {
    const to = groundPoint(canvasPoint(event), 0);
    if (!to) return;
    const v = throwVelocity(done.from, to);
    const radius = frame.view.radius;
    runLine(`sim_ball ${round(done.from[0])} ${round(done.from[1])} ${Math.ceil(radius + 1)} ` +
            v.map(round).join(" "));
  }
});

picture.addEventListener("wheel", (event) => {
  if (!frame) return;
  event.preventDefault();
  const o = orbitOf(frame.view);
  o.distance = Math.min(30000, Math.max(200, o.distance * Math.exp(event.deltaY * 0.001)));
  sendCamera(o, false);
}, { passive: false });

/** Where the world point `p` shows in the window, in CSS pixels, or null: for a person's
 * tools and the page's test, which drives the picture as a pointer would. */
window.tolvekLive = {
  clientPoint(p) {
    if (!frame || !scene) return null;
    const at = worldPoint(scene, frame.view, p);
    if (!at) return null;
    const box = picture.getBoundingClientRect();
    return [box.left + (at[0] * box.width) / frame.view.canvas[0],
            box.top + (at[1] * box.height) / frame.view.canvas[1]];
  },
  frame: () => frame,
  /** The animation frames since the time `since`, as `shown` keeps them. */
  shown: (since) => shown.filter(([time]) => time > since),
  /** How much of the past the picture holds: its trail's points and its rings. */
  past: () => ({ trail: path.count, rings: bounces.count }),
};
