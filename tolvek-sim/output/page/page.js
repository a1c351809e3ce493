// The replay page: plays the session of its data (the JSON in #replay-data) frame by
// frame, with a timeline, plots to click and the keyboard. The page holds this script and
// viewer.js in one inline module, viewer.js first, so this script uses the viewer's
// functions (drawFrame, replayFrame, replayView, frameAtTick) by name, without an import:
// the page stays one file that needs no server.

const data = JSON.parse(document.getElementById("replay-data").textContent);
const F = data.frames;
const count = F.tick.length;
const picture = document.getElementById("picture");
const ctx = picture.getContext("2d");
const timeline = document.getElementById("timeline");
const plots = document.getElementById("plots");
const SVG = "http://www.w3.org/2000/svg";
let shown = 0;
let playing = false;
let clock = 0;
let lastTime = null;

function draw(i) {
  const view = replayView(data, i);
  if (picture.width !== view.canvas[0]) picture.width = view.canvas[0];
  if (picture.height !== view.canvas[1]) picture.height = view.canvas[1];
  drawFrame(ctx, data.scene, view, replayFrame(data, i));
}

// Timeline: a mark for every frame with a bounce, and the frame shown.
const xOnTimeline = (i) => (count > 1 ? (i / (count - 1)) * 1000 : 0);
function svgElement(name, attributes, parent) {
  const element = document.createElementNS(SVG, name);
  for (const key in attributes) element.setAttribute(key, attributes[key]);
  parent.appendChild(element);
  return element;
}
for (let k = 0; k < count; ++k) {
  if (F.bounce[k] & 1) {
    svgElement("line", {x1: xOnTimeline(k), x2: xOnTimeline(k), y1: 2, y2: 13,
                        stroke: data.scene.palette.boxBounce.color,
                        "vector-effect": "non-scaling-stroke"}, timeline);
  }
  if (F.bounce[k] & ~1) {
    svgElement("line", {x1: xOnTimeline(k), x2: xOnTimeline(k), y1: 15, y2: 26,
                        stroke: data.scene.palette.roomBounce.color,
                        "vector-effect": "non-scaling-stroke"}, timeline);
  }
}
const thumb = svgElement("rect", {y: 0, width: 3, height: 28, fill: "#ffffff"}, timeline);
function frameAtTimeline(event) {
  const box = timeline.getBoundingClientRect();
  const share = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
  return Math.round(share * (count - 1));
}
let dragging = false;
timeline.addEventListener("pointerdown", (event) => {
  dragging = true;
  timeline.setPointerCapture(event.pointerId);
  pause();
  show(frameAtTimeline(event), true);
});
timeline.addEventListener("pointermove", (event) => {
  if (dragging) show(frameAtTimeline(event), true);
});
timeline.addEventListener("pointerup", () => { dragging = false; });

// Plots: a cursor in each panel, and a click jumps to its tick.
const panels = Array.from(plots.querySelectorAll("g.plot")).map((g) => {
  const panel = {
    left: +g.dataset.left, right: +g.dataset.right,
    first: +g.dataset.first, last: +g.dataset.last,
  };
  panel.cursor = svgElement("line", {y1: g.dataset.top, y2: g.dataset.bottom,
                                     stroke: "#ffffff", "stroke-width": 1}, g);
  return panel;
});
function xOfTick(panel, tick) {
  if (panel.last === panel.first) return panel.left;
  return panel.left +
      (tick - panel.first) / (panel.last - panel.first) * (panel.right - panel.left);
}
plots.addEventListener("click", (event) => {
  if (!panels.length || !count) return;
  const point = new DOMPoint(event.clientX, event.clientY)
      .matrixTransform(plots.getScreenCTM().inverse());
  const panel = panels[0];
  const share = Math.min(1, Math.max(0, (point.x - panel.left) / (panel.right - panel.left)));
  pause();
  show(frameAtTick(F.tick, panel.first + share * (panel.last - panel.first)), true);
});

function show(i, remember) {
  if (!count) return;
  shown = Math.min(count - 1, Math.max(0, i));
  draw(shown);
  const tick = F.tick[shown];
  document.getElementById("tick").textContent = tick;
  document.getElementById("frame").textContent = shown + 1;
  document.title = "tolvek-sim replay: tick " + tick;
  thumb.setAttribute("x", xOnTimeline(shown) - 1.5);
  for (const panel of panels) {
    const x = xOfTick(panel, tick);
    panel.cursor.setAttribute("x1", x);
    panel.cursor.setAttribute("x2", x);
  }
  if (remember) history.replaceState(null, "", "#tick=" + tick);
}

const playButton = document.getElementById("play");
const speed = document.getElementById("speed");
function pause() {
  playing = false;
  playButton.textContent = "play";
}
function play() {
  if (!count) return;
  if (shown === count - 1) show(0, false);
  playing = true;
  playButton.textContent = "pause";
  clock = F.tick[shown];
  lastTime = null;
  requestAnimationFrame(advance);
}
function advance(time) {
  if (!playing) {
    show(shown, true);
    return;
  }
  if (lastTime !== null) clock += ((time - lastTime) / 1000) * 120 * Number(speed.value);
  lastTime = time;
  let next = shown;
  while (next + 1 < count && F.tick[next + 1] <= clock) ++next;
  if (next !== shown) show(next, false);
  if (next === count - 1) {
    pause();
    show(shown, true);
    return;
  }
  requestAnimationFrame(advance);
}
function step(by) {
  pause();
  show(shown + by, true);
}
playButton.addEventListener("click", () => (playing ? pause() : play()));
document.getElementById("previous").addEventListener("click", () => step(-1));
document.getElementById("next").addEventListener("click", () => step(1));
document.addEventListener("keydown", (event) => {
  if (event.target === speed) return;
  if (event.key === " ") {
    event.preventDefault();
    if (playing) pause(); else play();
  } else if (event.key === "ArrowRight") {
    event.preventDefault();
    step(1);
  } else if (event.key === "ArrowLeft") {
    event.preventDefault();
    step(-1);
  }
});

function openAtAddress() {
  const match = /tick=(-?\d+)/.exec(location.hash);
  show(match ? frameAtTick(F.tick, Number(match[1])) : 0, false);
}
window.addEventListener("hashchange", openAtAddress);

const sampling = document.getElementById("sampling");
if (data.stride > 1) {
  sampling.textContent = data.ticks + " ticks, sampled every " + data.stride +
      " ticks to " + count + " frames (at most " + data.maxFrames + ")";
} else {
  sampling.textContent = count + " frames, one a tick";
}
if (!count) {
  document.getElementById("tick").textContent = "none";
  sampling.textContent = "the session ran no ticks";
}
openAtAddress();
document.body.dataset.ready = "true";
