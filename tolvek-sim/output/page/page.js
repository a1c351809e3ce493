// The replay page: plays the session of its data (the JSON in #replay-data) frame by frame
// as a video player does. The picture takes the room the window has, the controls and the
// timeline under it, the plots beside it or under it, whichever leaves the picture larger;
// the keys work wherever the focus is, except in a text field; ? shows the keys and the
// colours over the player. The type grows with the window (page.css), and the layout's
// lengths, the timeline's and the time axes' with it. The page holds viewer.js,
// timeline.js and this script in one inline module, in that order, so this script uses
// their functions by name, without an import: the page stays one file that needs no
// server.

const data = JSON.parse(document.getElementById("replay-data").textContent);
const F = data.frames;
const count = F.tick.length;
const rate = data.tickRate;
const firstTick = count ? F.tick[0] : 0;
const lastTick = count ? F.tick[count - 1] : 0;
const byId = (id) => document.getElementById(id);
const picture = byId("picture");
const noPicture = byId("no-picture");
const player = byId("player");
const stage = byId("stage");
const plots = byId("plots");
const timeline = byId("timeline");
const playButton = byId("play");
const speed = byId("speed");
const SVG = "http://www.w3.org/2000/svg";
const labelColor = "#8791a5";
let shown = 0;
let playing = false;
let clock = 0;
let lastTime = null;

function svgElement(name, attributes, parent) {
  const element = document.createElementNS(SVG, name);
  for (const key in attributes) element.setAttribute(key, attributes[key]);
  parent.appendChild(element);
  return element;
}
const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

/** The frame whose tick lies nearest `tick`. */
function frameNearTick(tick) {
  const i = frameAtTick(F.tick, tick);
  return i + 1 < count && F.tick[i + 1] - tick < tick - F.tick[i] ? i + 1 : i;
}

// Layout: the picture as large as it fits with the controls and the timeline under it and
// the plots beside it, or under it when that leaves it larger; a pass on each resize. The
// lengths are in pixels of 13-pixel type, and grow with the page's type.
const plotsBesideLeast = 300;
const plotsBesideMost = 640;
const plotsUnderLeast = 260;
const stageLeast = 260;
const pictureLeastHeight = 120;
let laidOutFor = null;

/** The size in pixels of the type of `element`. */
const typeSize = (element) => parseFloat(getComputedStyle(element).fontSize);

function outerHeight(element) {
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().height + parseFloat(style.marginTop) +
      parseFloat(style.marginBottom);
}

function layout() {
  const canvas = count ? replayView(data, shown).canvas : [16, 9];
  laidOutFor = canvas;
  const k = typeSize(document.body) / 13;
  const gap = parseFloat(getComputedStyle(player).columnGap);
  const width = document.documentElement.clientWidth;
  const free = window.innerHeight - outerHeight(document.querySelector("header")) -
      outerHeight(byId("controls")) - outerHeight(timeline) - gap;
  const besideHeight = Math.max(free, k * pictureLeastHeight);
  // A quarter of the width for the plots, but where the picture beside them would then be
  // held by the width, they give it theirs, down to their least, till it fills the height.
  const widthForHeight = width - 3 * gap - (besideHeight * canvas[0]) / canvas[1];
  const plotsWidth = clamp(Math.min(0.24 * width, widthForHeight), k * plotsBesideLeast,
                           k * plotsBesideMost);
  const beside = fittedSize(canvas, width - 3 * gap - plotsWidth, besideHeight);
  const under = fittedSize(canvas, width - 2 * gap,
                           Math.max(free - gap - k * plotsUnderLeast, k * pictureLeastHeight));
  const isBeside = beside[0] * beside[1] >= under[0] * under[1];
  const size = isBeside ? beside : under;
  player.className = isBeside ? "beside" : "under";
  const stageWidth = Math.max(size[0], k * stageLeast);
  stage.style.width = stageWidth + "px";
  for (const element of [picture, noPicture]) {
    element.style.width = size[0] + "px";
    element.style.height = size[1] + "px";
  }
  plots.style.width = isBeside
      ? Math.min(k * plotsBesideMost, width - 3 * gap - stageWidth) + "px" : "";
  drawTimeline();
  drawTimeAxes();
  draw();
}

// The path and the rings so far, drawn once and kept: a frame late in a long session costs
// what one at its start does.
const past = new PastLayers((width, height) => new OffscreenCanvas(width, height));

function draw() {
  if (!count || !laidOutFor) return;
  const view = replayView(data, shown);
  if (view.canvas[0] !== laidOutFor[0] || view.canvas[1] !== laidOutFor[1]) {
    layout();
    return;
  }
  drawFrameShown(picture, data.scene, view, replayFrame(data, shown),
                 window.devicePixelRatio || 1, past);
}

// The widths of labels, measured once each in the type of the axis that shows them.
const labelWidths = new Map();

/** The width in pixels of `text` in a <text> of the SVG element `svg` with `attributes`. */
function labelWidth(svg, text, attributes = {}) {
  const key = `${typeSize(svg)} ${JSON.stringify(attributes)} ${text}`;
  let width = labelWidths.get(key);
  if (width === undefined) {
    const probe = svgElement("text", attributes, svg);
    probe.textContent = text;
    width = probe.getComputedTextLength();
    probe.remove();
    labelWidths.set(key, width);
  }
  return width;
}

// Timeline: a mark for each bounce, off the box above and off the room below, one across
// the track for each goal, the round
// times under them in seconds and ticks, as close as their labels let them, and the tick
// shown; its lengths in its type's size.
let track = 16;
let thumb = null;
const tickLabel = { "font-size": "0.9em" };

function xOnTimeline(tick, width) {
  return lastTick > firstTick ? ((tick - firstTick) / (lastTick - firstTick)) * width : 0;
}

function drawTimeline() {
  timeline.replaceChildren();
  thumb = null;
  const type = typeSize(timeline);
  track = Math.round(1.8 * type);
  const width = timeline.clientWidth;
  svgElement("rect", { width, height: track, fill: "#141a25" }, timeline);
  if (!count) return;
  const palette = data.scene.palette;
  let lastBox = null;
  let lastRoom = null;
  const mark = (x, y1, y2, color, lineWidth) =>
    svgElement("line", { x1: x, x2: x, y1, y2, stroke: color, "stroke-width": lineWidth },
               timeline);
  // Two pixels wide or more in larger type, on whole pixels, one a column and row.
  const bounceWidth = Math.max(2, Math.round(type / 8));
  for (let k = 0; k < count; ++k) {
    if (F.goal[k]) {
      const x = Math.round(xOnTimeline(F.tick[k], width - 2)) + 1;
      mark(x, 1, track - 1, palette.ball.color, 2 * bounceWidth);
    }
    if (!F.bounce[k]) continue;
    const x = Math.round(xOnTimeline(F.tick[k], width - 2)) + 1;
    if (F.bounce[k] & 1 && x !== lastBox) {
      mark(x, 1, track / 2, palette.boxBounce.color, bounceWidth);
      lastBox = x;
    }
    if (F.bounce[k] & ~1 && x !== lastRoom) {
      mark(x, track / 2, track - 1, palette.roomBounce.color, bounceWidth);
      lastRoom = x;
    }
  }
  const widthOf = (seconds, tick) =>
    Math.max(labelWidth(timeline, seconds), labelWidth(timeline, "tick " + tick, tickLabel));
  for (const time of fittedTimeMarks(firstTick, lastTick, width - 1, rate, data.timeSteps,
                                     widthOf, 1.5 * type)) {
    const x = Math.round(time.x) + 0.5;
    mark(x, track, track + 0.35 * type, labelColor, 1);
    // Each of the two labels centred on its mark within the room the wider takes.
    const left = (label) => clamp(time.x - label / 2, time.left, time.left + time.width - label);
    svgElement("text", { x: left(labelWidth(timeline, time.seconds)), y: track + 1.3 * type,
                         fill: "#d8dee9" }, timeline)
      .textContent = time.seconds;
    svgElement("text", { x: left(labelWidth(timeline, "tick " + time.tick, tickLabel)),
                         y: track + 2.4 * type, fill: labelColor, ...tickLabel }, timeline)
      .textContent = "tick " + time.tick;
  }
  thumb = svgElement("rect", { y: 0, width: Math.max(3, Math.round(type / 4)), height: track,
                               fill: "#ffffff" }, timeline);
  placeThumb();
}

function placeThumb() {
  if (!thumb) return;
  const width = timeline.clientWidth - Number(thumb.getAttribute("width"));
  thumb.setAttribute("x", xOnTimeline(F.tick[shown], width));
}

function tickAtTimeline(event) {
  const box = timeline.getBoundingClientRect();
  return firstTick + clamp((event.clientX - box.left) / box.width, 0, 1) * (lastTick - firstTick);
}
let dragging = false;
timeline.addEventListener("pointerdown", (event) => {
  if (!count) return;
  dragging = true;
  timeline.setPointerCapture(event.pointerId);
  pause();
  show(frameNearTick(tickAtTimeline(event)), true);
});
timeline.addEventListener("pointermove", (event) => {
  if (dragging) show(frameNearTick(tickAtTimeline(event)), true);
});
timeline.addEventListener("pointerup", () => { dragging = false; });

// Plots: in each panel the tick shown, and under the pointer a line and the values there;
// a click goes to that tick.
const fixed = (value) => value.toFixed(1);

/** What the panel `id` reads at frame i, a line each. */
function readingOf(id, i) {
  const at = tickText(F.tick[i], rate);
  const z = F.ball[3 * i + 2];
  if (id === "height") return [at, z === null ? "no ball" : `ball height ${fixed(z)} units`];
  if (id === "speed") {
    if (F.speed[i] === null) return [at, "no ball"];
    const w = F.spin.slice(3 * i, 3 * i + 3);
    return [at, `ball speed ${fixed(F.speed[i])} units/s, spin ${fixed(Math.hypot(...w))} rad/s`];
  }
  if (id === "offset") {
    const o = F.offset.slice(3 * i, 3 * i + 3);
    return [at, o[0] === null ? "no box or no car"
                              : `box offset x ${fixed(o[0])}, y ${fixed(o[1])}, ` +
                                `z ${fixed(o[2])} units`];
  }
  const off = data.bounceNames.filter((name, bit) => F.bounce[i] & (1 << bit));
  return [at, off.length ? "off the " + off.join(" and the ") : "no bounce"];
}

/** The bounce nearest `tick` within `reach` ticks, else the frame nearest it. */
function bounceNear(tick, reach) {
  let best = null;
  for (let k = frameAtTick(F.tick, tick - reach); k < count && F.tick[k] <= tick + reach; ++k) {
    if (F.bounce[k] && Math.abs(F.tick[k] - tick) <= reach &&
        (best === null || Math.abs(F.tick[k] - tick) < Math.abs(F.tick[best] - tick))) {
      best = k;
    }
  }
  return best ?? frameNearTick(tick);
}

const panels = Array.from(plots.querySelectorAll("svg.plot")).map((svg) => {
  const panel = { svg, id: svg.id.replace(/^plot-/, ""), first: +svg.dataset.first,
                  last: +svg.dataset.last, hovered: null };
  panel.hover = svgElement("line", { y1: 0, y2: "100%", stroke: labelColor,
                                     "stroke-dasharray": "3 3", visibility: "hidden" }, svg);
  panel.cursor = svgElement("line", { y1: 0, y2: "100%", stroke: "#ffffff",
                                      "stroke-width": 1.5 }, svg);
  panel.readout = document.createElement("div");
  panel.readout.className = "readout";
  panel.readout.hidden = true;
  const box = svg.parentElement;
  box.appendChild(panel.readout);
  box.addEventListener("pointermove", (event) => hover(panel, event));
  box.addEventListener("pointerleave", () => {
    panel.hovered = null;
    panel.hover.setAttribute("visibility", "hidden");
    panel.readout.hidden = true;
  });
  // To the tick the readout gives: a click's place is in whole pixels, the pointer's finer.
  box.addEventListener("click", (event) => {
    if (panel.hovered === null) hover(panel, event);
    pause();
    show(panel.hovered, true);
  });
  return panel;
});

/**
 * Each panel's time axis as wide as it is shown: a faint line and a label at each round
 * time, as close as the labels let them, each label within the area.
 */
function drawTimeAxes() {
  for (const panel of panels) {
    const axis = panel.svg.querySelector("g.time-axis");
    axis.replaceChildren();
    const width = panel.svg.getBoundingClientRect().width;
    const widthOf = (seconds) => labelWidth(panel.svg, seconds);
    for (const time of fittedTimeMarks(panel.first, panel.last, width, rate, data.timeSteps,
                                       widthOf, 1.5 * typeSize(panel.svg))) {
      svgElement("line", { x1: time.x, x2: time.x, y1: 0, y2: "100%", stroke: "#232b3a" }, axis);
      svgElement("text", { x: time.left, y: "100%", dy: "1.25em", fill: labelColor }, axis)
        .textContent = time.seconds;
    }
  }
}

function xOfTick(panel, tick) {
  return panel.last > panel.first ? ((tick - panel.first) / (panel.last - panel.first)) * 100 : 0;
}

function hover(panel, event) {
  const area = panel.svg.getBoundingClientRect();
  const share = clamp((event.clientX - area.left) / area.width, 0, 1);
  const tick = panel.first + share * (panel.last - panel.first);
  const reach = (6 / area.width) * (panel.last - panel.first);
  const i = panel.id === "bounces" ? bounceNear(tick, reach) : frameNearTick(tick);
  panel.hovered = i;
  const x = xOfTick(panel, F.tick[i]) + "%";
  panel.hover.setAttribute("x1", x);
  panel.hover.setAttribute("x2", x);
  panel.hover.setAttribute("visibility", "visible");
  const readout = panel.readout;
  readout.textContent = readingOf(panel.id, i).join("\n");
  readout.hidden = false;
  // Within the plotting area, clear of its axes: beside the pointer on the side with room.
  const box = panel.svg.parentElement.getBoundingClientRect();
  const areaLeft = area.left - box.left;
  readout.style.maxWidth = area.width + "px";
  const pointer = areaLeft + (xOfTick(panel, F.tick[i]) / 100) * area.width;
  const margin = 0.6 * typeSize(readout);
  const width = readout.offsetWidth;
  const left = pointer + margin + width <= areaLeft + area.width
      ? pointer + margin : Math.max(areaLeft, pointer - margin - width);
  readout.style.left = left + "px";
  readout.style.top = area.top - box.top + margin / 2 + "px";
}

function show(i, remember) {
  if (!count) return;
  shown = clamp(i, 0, count - 1);
  draw();
  const tick = F.tick[shown];
  byId("tick").textContent = tick;
  byId("time").textContent = secondsText(tick, rate);
  document.title = "tolvek-sim replay: " + tickText(tick, rate);
  placeThumb();
  for (const panel of panels) {
    const x = xOfTick(panel, tick) + "%";
    panel.cursor.setAttribute("x1", x);
    panel.cursor.setAttribute("x2", x);
  }
  if (remember) history.replaceState(null, "", "#tick=" + tick);
}

// Playing: the ticks go by at `rate` a second times the speed chosen.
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
function togglePlay() {
  if (playing) pause(); else play();
}
function advance(time) {
  if (!playing) {
    show(shown, true);
    return;
  }
  if (lastTime !== null) clock += ((time - lastTime) / 1000) * rate * Number(speed.value);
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
function goTo(i) {
  pause();
  show(i, true);
}
/** To the frame `ticks` ticks on (back, when negative) from the tick shown. */
function goBy(ticks) {
  goTo(frameAtTick(F.tick, F.tick[shown] + ticks));
}

// Keys, as a video player has them, wherever the focus is except in a text field: caught
// on their way down, before any element could stop them, and their own action prevented,
// so that a focused button or menu does not act on them too.
function isTextField(element) {
  if (!element) return false;
  if (element.isContentEditable || element.tagName === "TEXTAREA") return true;
  return element.tagName === "INPUT" && !["button", "checkbox", "radio", "range", "submit",
                                          "reset", "color", "file", "image"].includes(element.type);
}
// The keys and the colours, over the player: ? and the button show and hide them.
const about = byId("about");
const helpButton = byId("help");
function showAbout(shown) {
  about.hidden = !shown;
  helpButton.setAttribute("aria-expanded", String(shown));
}
helpButton.addEventListener("click", () => showAbout(about.hidden));
byId("close-about").addEventListener("click", () => showAbout(false));

function keyCommand(event) {
  const second = event.shiftKey;
  switch (event.key) {
    case "?": return () => showAbout(about.hidden);
    case "Escape": return about.hidden ? null : () => showAbout(false);
    case " ": return togglePlay;
    case "ArrowRight": return second ? () => goBy(rate) : () => goTo(shown + 1);
    case "ArrowLeft": return second ? () => goBy(-rate) : () => goTo(shown - 1);
    case "PageDown": return () => goBy(10 * rate);
    case "PageUp": return () => goBy(-10 * rate);
    case "Home": return () => goTo(0);
    case "End": return () => goTo(count - 1);
    default: {
      const n = /^[1-9]$/.test(event.key) ? Number(event.key) : 0;
      if (n < 1 || n > speed.options.length) return null;
      return () => { speed.selectedIndex = n - 1; };
    }
  }
}
const ignored = (event) =>
  event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target);
document.addEventListener("keydown", (event) => {
  if (ignored(event)) return;
  const command = keyCommand(event);
  if (!command) return;
  event.preventDefault();
  if (count || event.key === "?" || event.key === "Escape") command();
}, true);
// Some browsers take Space's release on a focused button as a click, its press prevented
// or not.
document.addEventListener("keyup", (event) => {
  if (event.key === " " && !ignored(event)) event.preventDefault();
}, true);

picture.addEventListener("click", togglePlay);
playButton.addEventListener("click", togglePlay);
byId("previous").addEventListener("click", () => goTo(shown - 1));
byId("next").addEventListener("click", () => goTo(shown + 1));

function openAtAddress() {
  const match = /tick=(-?\d+)/.exec(location.hash);
  show(match ? frameAtTick(F.tick, Number(match[1])) : 0, false);
}
window.addEventListener("hashchange", openAtAddress);
window.addEventListener("resize", layout);

if (count) {
  // As wide as the widest tick it will show, so that the header keeps its lines as it plays.
  byId("at").style.minWidth = tickText(lastTick, rate).length + "ch";
  byId("length").textContent = "of " + lengthText(data.ticks, rate);
  if (data.stride > 1) {
    const sampling = byId("sampling");
    sampling.textContent = `sampled: one tick in ${data.stride} is shown`;
    sampling.title = `The session's ${data.ticks} ticks are more than the ${data.maxFrames} ` +
        "frames a page keeps; what the ball bounced off in a tick left out shows on the " +
        "tick shown after it.";
  }
} else {
  byId("at").textContent = "the session ran no ticks";
  picture.hidden = true;
  noPicture.hidden = false;
  noPicture.textContent = "The session ran no ticks: there is nothing to play.";
  timeline.style.visibility = "hidden";
  for (const control of [playButton, byId("previous"), byId("next"), speed]) {
    control.disabled = true;
  }
}
openAtAddress();
layout();
document.body.dataset.ready = "true";
