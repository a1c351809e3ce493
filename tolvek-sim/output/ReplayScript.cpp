/*
 * Holds a style sheet and a script for playing a session in the browser, as two raw string
 * literals. The script parses the JSON in #replay-data once and keeps the shown frame, the play
 * state and the clock in variables shared by its functions. Buttons, keys, the timeline, the plots
 * and the address all lead to show, which limits the index to the frames there are, has draw
 * repaint the whole canvas, and moves the timeline's thumb and the plots' cursors. It looks its
 * elements up as it starts, so they must come before it in the page.
 */
#include "tolvek-sim/output/ReplayPage.h"

namespace tolvek_sim {

// The literal ends only at its own delimiter, so quotes and brackets need no escaping. The ids are
// shared with the script, which finds #picture, #timeline and #plots by them, so a rename has to
// be made in both. The timeline's 28px match the script's thumb, 28 high, and its two rows of
// marks, 2 to 13 and 15 to 26. The picture's background is the colour draw fills the canvas with.
// A swatch is an empty span, which takes a width and height only as an inline-block. pre-wrap
// keeps the line breaks between settings.
const char* const kReplayStyle = R"css(
body { margin: 0; background: #10151f; color: #d8dee9; font: 13px/1.4 monospace; }
header { display: flex; gap: 24px; align-items: baseline; padding: 8px 16px; }
h1 { font-size: 16px; margin: 0; }
h2 { font-size: 13px; margin: 12px 0 4px; }
main { display: flex; gap: 16px; padding: 0 16px 16px; align-items: flex-start; }
#stage { flex: none; }
#picture { display: block; background: #1b2230; }
#controls { display: flex; gap: 8px; align-items: center; margin: 8px 0 4px; }
button, select { font: inherit; background: #232c3d; color: #d8dee9; border: 1px solid #3b4760;
  padding: 2px 10px; }
#timeline { display: block; width: 100%; height: 28px; background: #141a25; cursor: pointer; }
#plots { display: block; cursor: crosshair; }
aside { flex: none; width: 640px; }
#legend ul { list-style: none; padding: 0; margin: 0; }
.swatch { display: inline-block; width: 14px; height: 10px; margin-right: 8px;
  border: 1px solid #3b4760; }
#settings { margin: 0; white-space: pre-wrap; }
)css";

// World lines are cut at depth NEAR before project, which gives null below depth 1: from depth 1
// to 5 the cut is at t = (2 - 1) / (5 - 1) = 0.25. The clock counts ticks, so 16 ms at speed 1 add
// 1.92, and advance moves to the last frame the clock has reached. frameAtTick rounds its middle
// up, or two remaining frames could loop forever: for tick 5 among 0, 4 and 8 it tries 4, then 8,
// and returns frame 1. Playing leaves the address alone until it stops.
const char* const kReplayScript = R"js("use strict";
(function () {
  const data = JSON.parse(document.getElementById("replay-data").textContent);
  const F = data.frames;
  const count = F.tick.length;
  const picture = document.getElementById("picture");
  const ctx = picture.getContext("2d");
  const timeline = document.getElementById("timeline");
  const plots = document.getElementById("plots");
  const SVG = "http://www.w3.org/2000/svg";
  const NEAR = 2;
  const fround = Math.fround;
  const ROOM_STYLE = [["#313b4f", 1], ["#56627a", 1.5], ["#7d8db0", 2]];
  const CAR_HALF = [60, 42, 18];
  let shown = 0;
  let playing = false;
  let clock = 0;
  let lastTime = null;

  function vec(list, i) {
    return list[3 * i] === null ? null : [list[3 * i], list[3 * i + 1], list[3 * i + 2]];
  }
  function depth(view, p) {
    const f = view.forward;
    return (p[0] - view.eye[0]) * f[0] + (p[1] - view.eye[1]) * f[1] + (p[2] - view.eye[2]) * f[2];
  }
  // The simulator's camera, operation for operation, so that the pixels are the same.
  function project(view, p) {
    const d = [p[0] - view.eye[0], p[1] - view.eye[1], p[2] - view.eye[2]];
    const dot = (a) => d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    const z = dot(view.forward);
    if (z < 1) return null;
    const half = view.canvas[0] / 2;
    const scale = view.focal * half / z;
    return [Math.floor(half + dot(view.right) * scale + 0.5),
            Math.floor(view.canvas[1] / 2 - dot(view.up) * scale + 0.5)];
  }
  // A world line cut, in single precision as the simulator cuts it, to what lies before the camera.
  function worldLine(view, a, b) {
    const da = depth(view, a);
    const db = depth(view, b);
    if (da < NEAR && db < NEAR) return;
    const cut = (behind, front, dBehind, dFront) => {
      const t = fround((NEAR - dBehind) / (dFront - dBehind));
      return behind.map((v, k) => fround(v + fround(fround(front[k] - v) * t)));
    };
    if (da < NEAR) a = cut(a, b, da, db);
    if (db < NEAR) b = cut(b, a, db, da);
    const p = project(view, a);
    const q = project(view, b);
    if (!p || !q) return;
    ctx.beginPath();
    ctx.moveTo(p[0], p[1]);
    ctx.lineTo(q[0], q[1]);
    ctx.stroke();
  }
  function ring(view, at, color) {
    if (depth(view, at) < NEAR) return;
    const p = project(view, at);
    ctx.strokeStyle = color;
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.arc(p[0], p[1], 6, 0, 2 * Math.PI);
    ctx.stroke();
  }

  function draw(i) {
    const view = data.views[F.view[i]];
    if (picture.width !== view.canvas[0]) picture.width = view.canvas[0];
    if (picture.height !== view.canvas[1]) picture.height = view.canvas[1];
    ctx.fillStyle = "#1b2230";
    ctx.fillRect(0, 0, picture.width, picture.height);
    const room = data.room[view.world];
    for (let k = 0; k < room.length; k += 7) {
      const style = ROOM_STYLE[room[k + 6]];
      ctx.strokeStyle = style[0];
      ctx.lineWidth = style[1];
      worldLine(view, room.slice(k, k + 3), room.slice(k + 3, k + 6));
    }
    const car = vec(F.car, i);
    if (car) {
      ctx.strokeStyle = "#4da3ff";
      ctx.lineWidth = 2;
      const corner = (n) => [
        fround(car[0] + ((n & 1) ? CAR_HALF[0] : -CAR_HALF[0])),
        fround(car[1] + ((n & 4) ? CAR_HALF[1] : -CAR_HALF[1])),
        fround(car[2] + ((n & 2) ? CAR_HALF[2] : -CAR_HALF[2]))];
      for (let e = 0; e < data.boxEdges.length; e += 2) {
        worldLine(view, corner(data.boxEdges[e]), corner(data.boxEdges[e + 1]));
      }
    }
    // The trail so far, broken where a new ball was put down.
    ctx.strokeStyle = "#f0a63a";
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    let open = false;
    for (let k = 0; k <= i; ++k) {
      const at = vec(F.ball, k);
      if (!at || F.newBall[k] || depth(view, at) < NEAR) open = false;
      if (!at || depth(view, at) < NEAR) continue;
      const p = project(view, at);
      if (open) ctx.lineTo(p[0], p[1]); else ctx.moveTo(p[0], p[1]);
      open = true;
    }
    ctx.stroke();
    for (let k = 0; k <= i; ++k) {
      if (!F.bounce[k]) continue;
      const at = vec(F.bounceAt, k);
      if (F.bounce[k] & 1) ring(view, at, "#ff5d5d");
      if (F.bounce[k] & ~1) ring(view, at, "#4dd0c8");
    }
    const ball = vec(F.ball, i);
    if (ball && depth(view, ball) >= NEAR) {
      const p = project(view, ball);
      const top = project(view, [ball[0], ball[1], fround(ball[2] + view.radius)]);
      const r = Math.max(2, Math.hypot(top[0] - p[0], top[1] - p[1]));
      ctx.fillStyle = "rgba(240,166,58,0.85)";
      ctx.beginPath();
      ctx.arc(p[0], p[1], r, 0, 2 * Math.PI);
      ctx.fill();
    }
    // The plug-in's lines, exactly where it drew them.
    if (F.lines[i] !== null) {
      const set = data.lineSets[F.lines[i]];
      ctx.lineWidth = 1.5;
      for (let k = 0; k < set.length; k += 5) {
        ctx.strokeStyle = data.palette[set[k + 4]];
        ctx.beginPath();
        ctx.moveTo(set[k], set[k + 1]);
        ctx.lineTo(set[k + 2], set[k + 3]);
        ctx.stroke();
      }
    }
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
                          stroke: "#ff5d5d", "vector-effect": "non-scaling-stroke"}, timeline);
    }
    if (F.bounce[k] & ~1) {
      svgElement("line", {x1: xOnTimeline(k), x2: xOnTimeline(k), y1: 15, y2: 26,
                          stroke: "#4dd0c8", "vector-effect": "non-scaling-stroke"}, timeline);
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
    return panel.left + (tick - panel.first) / (panel.last - panel.first) * (panel.right - panel.left);
  }
  plots.addEventListener("click", (event) => {
    if (!panels.length || !count) return;
    const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(plots.getScreenCTM().inverse());
    const panel = panels[0];
    const share = Math.min(1, Math.max(0, (point.x - panel.left) / (panel.right - panel.left)));
    pause();
    show(frameAtTick(panel.first + share * (panel.last - panel.first)), true);
  });

  // The last frame at or before `tick`, or the first.
  function frameAtTick(tick) {
    let low = 0;
    let high = count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (F.tick[middle] <= tick) low = middle; else high = middle - 1;
    }
    return low;
  }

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
    show(match ? frameAtTick(Number(match[1])) : 0, false);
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
})();
)js";

}  // namespace tolvek_sim
