// The live page: a session of tolvek-sim --serve as it runs. The page holds this script and
// the replay page's viewer.js in one inline module, viewer.js first, so this script uses the
// viewer's functions (drawFrame, viewOf, pixelOf, worldPoint) by name. It holds no data of
// the session: it opens the session's socket with the token of its address's fragment
// (#token=DIGITS, sent in the Sec-WebSocket-Protocol header, never in a request line) and
// draws what the session sends. Everything it does goes to the session as a console line:
// logged, but for the page's own view (the camera, sent as a camera message of sim_camera's
// words) and a slider as it is dragged (quiet lines, each a setting and its value alone),
// and a slider logs one line when it is let go.

const $ = (id) => document.getElementById(id);
const picture = $("picture");
const ctx = picture.getContext("2d");
const logList = $("log");
const lineInput = $("line");

/** The fragment's parameters: token and setup. */
const fragment = new URLSearchParams(location.hash.slice(1));
const token = fragment.get("token") || "";
const sharedSetup = fragment.get("setup");

/** The most lines the log keeps, and the most points of the ball's path drawn. */
const kLogLines = 2000;
const kPathPoints = 2400;
/** How far back the ball's trail reaches, in ticks of the game's 120 a second. */
const kTrailTicks = 4 * 120;
/** The time between the quiet lines a drag sends, in milliseconds. */
const kCameraEvery = 100;
/** The camera the session starts with: it sees a 1000-unit box on a car at the origin. */
const kStartEye = [-2600, -1900, 1500];
const kStartTarget = [0, 0, 450];

let scene = null;
let room = null;
// name -> registration {name, value, default, min, max, numeric, simulator}: the plug-in's
// settings, and the simulator's world's (simulator true), which the game has not
let settings = new Map();
let frame = null;
let state = null;
let socket = null;
let setupApplied = false;
let redraw = true;
// The latest animation frames, each as [its time, true when it drew a frame not drawn
// before]: how smoothly the picture moves, which the page's test reads.
const shown = [];
const kShownKept = 1000;
let drawnTick = null;
// The ball's path and the bounces so far, in the viewer's shapes.
const path = { points: [], breaks: [], count: 0 };
/** The tick of each point of the path. */
const pathTicks = [];
const bounces = { kinds: [], at: [], count: 0 };
let ballsPlaced = -1;

function setConnection(value, message) {
  document.body.dataset.connection = value;
  const banner = $("banner");
  banner.hidden = !message;
  banner.textContent = message || "";
}

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

/** Runs a console line in the session. */
function runLine(text) {
  send({ type: "line", text });
}

/** Sets a setting in the session, as a slider's drag does, with no line in the log. */
function runQuietLine(text) {
  send({ type: "quiet", text });
}

// ---- The log and the console line ----

/** News of where the box is drawn: a burst of it, from one drag, shows as its latest line. */
const boxNews = /^tick \d+ \([^)]*\): the box is drawn /;

function logLine(text) {
  if (/^tolvek_place: /.test(text)) clearPast();
  const last = logList.lastElementChild;
  if (boxNews.test(text) && last && boxNews.test(last.textContent)) {
    last.textContent = text;
    return;
  }
  const item = document.createElement("li");
  item.textContent = text;
  if (/(^|: )error: /.test(text)) item.className = "error";
  else if (text.startsWith("> ") || text.startsWith("page> ")) item.className = "typed";
  else if (/velocity|bounce/.test(text)) item.className = "bounce";
  const atEnd = logList.scrollTop + logList.clientHeight >= logList.scrollHeight - 4;
  logList.appendChild(item);
  while (logList.childElementCount > kLogLines) logList.firstElementChild.remove();
  if (atEnd) logList.scrollTop = logList.scrollHeight;
}

const lineHistory = JSON.parse(sessionStorage.getItem("tolvek-live-history") || "[]");
let lineHistoryAt = lineHistory.length;
$("line-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const text = lineInput.value;
  if (text.trim() === "") return;
  runLine(text);
  if (lineHistory[lineHistory.length - 1] !== text) lineHistory.push(text);
  while (lineHistory.length > 200) lineHistory.shift();
  sessionStorage.setItem("tolvek-live-history", JSON.stringify(lineHistory));
  lineHistoryAt = lineHistory.length;
  lineInput.value = "";
  $("choices").textContent = "";
});
lineInput.addEventListener("keydown", (event) => {
  if (event.key === "Tab") {
    event.preventDefault();
    send({ type: "complete", text: lineInput.value.slice(0, lineInput.selectionStart) });
  } else if (event.key === "ArrowUp" && lineHistoryAt > 0) {
    event.preventDefault();
    lineInput.value = lineHistory[--lineHistoryAt];
  } else if (event.key === "ArrowDown" && lineHistoryAt < lineHistory.length) {
    event.preventDefault();
    ++lineHistoryAt;
    lineInput.value = lineHistoryAt < lineHistory.length ? lineHistory[lineHistoryAt] : "";
  }
});

function onCompletion(message) {
  const typed = lineInput.value.slice(0, lineInput.selectionStart);
  if (typed !== message.line) return;
  const rest = lineInput.value.slice(lineInput.selectionStart);
  const before = typed.slice(0, message.start) + message.replacement;
  lineInput.value = before + rest;
  lineInput.setSelectionRange(before.length, before.length);
  $("choices").textContent = message.choices.join("  ");
}

// ---- The settings and commands, from their registrations ----

/** The control of a setting: a switch for one of 0 and 1 (its default one of them), a slider
 * for a number with limits, a text field for the rest. */
function settingKind(s) {
  if (s.numeric && s.min === 0 && s.max === 1 && /^[01]$/.test(s.default)) return "switch";
  if (s.numeric && s.min !== null && s.max !== null) return "slider";
  return "text";
}

/** A value as a console line gives it: numbers as they are, text in double quotes. */
function settingLine(name, value) {
  const s = settings.get(name);
  return s && !s.numeric ? `${name} "${value}"` : `${name} ${value}`;
}

const controls = new Map();  // name -> {show(value)}
let held = null;  // the control a person holds: the session's values wait till they let go

function buildSettings() {
  $("settings").textContent = "";
  $("world-settings").textContent = "";
  controls.clear();
  for (const s of settings.values()) {
    const box = $(s.simulator ? "world-settings" : "settings");
    const row = document.createElement("div");
    row.className = "setting";
    row.title = s.description + (s.numeric ? ` (${s.min} to ${s.max}, default ${s.default})` :
                                             ` (default "${s.default}")`);
    const label = document.createElement("label");
    label.className = "name";
    label.textContent = s.name;
    row.appendChild(label);
    const kind = settingKind(s);
    if (kind === "switch") {
      const input = document.createElement("input");
      input.type = "checkbox";
      input.id = "setting-" + s.name;
      label.htmlFor = input.id;
      input.addEventListener("change", () => runLine(settingLine(s.name, input.checked ? 1 : 0)));
      row.appendChild(input);
      controls.set(s.name, { show: (v) => { input.checked = Number(v) >= 0.5; } });
    } else if (kind === "slider") {
      const output = document.createElement("output");
      const input = document.createElement("input");
      input.type = "range";
      input.id = "setting-" + s.name;
      label.htmlFor = input.id;
      input.min = s.min;
      input.max = s.max;
      input.step = s.max - s.min <= 10 ? 0.01 : 1;
      let last = 0;
      let timer = null;
      const sendQuiet = () => {
        timer = null;
        last = performance.now();
        runQuietLine(settingLine(s.name, input.value));
      };
      // A drag sets the setting as it goes, quietly, at most once each kCameraEvery; its
      // release runs the line the log shows, with the value let go at.
      input.addEventListener("input", () => {
        held = s.name;
        output.textContent = input.value;
        if (timer) return;
        const wait = Math.max(0, kCameraEvery - (performance.now() - last));
        timer = setTimeout(sendQuiet, wait);
      });
      input.addEventListener("change", () => {
        held = null;
        if (timer) clearTimeout(timer);
        timer = null;
        runLine(settingLine(s.name, input.value));
      });
      // The arrows step by a hundredth of the range, a tenth with Shift; Page Up and Down by
      // a tenth. A key held down sets it quietly; its release logs the line.
      input.addEventListener("keydown", (event) => {
        const steps = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1,
                        PageUp: 10, PageDown: -10 }[event.key];
        if (!steps || event.ctrlKey || event.altKey || event.metaKey) return;
        event.preventDefault();
        const unit = Number(input.step) === 1 ? Math.max(1, Math.round((s.max - s.min) / 100))
                                              : (s.max - s.min) / 100;
        const by = steps * unit * (event.shiftKey && Math.abs(steps) === 1 ? 10 : 1);
        const value = Math.min(s.max, Math.max(s.min, Number(input.value) + by));
        input.value = Number(input.step) === 1 ? Math.round(value) : value.toFixed(2);
        input.dispatchEvent(new Event("input"));
      });
      input.addEventListener("keyup", (event) => {
        if (held !== s.name || !/^(Arrow|Page)/.test(event.key)) return;
        input.dispatchEvent(new Event("change"));
      });
      row.appendChild(output);
      row.appendChild(input);
      controls.set(s.name, {
        show: (v) => {
          output.textContent = v;
          if (held !== s.name) input.value = v;
        },
      });
    } else {
      const input = document.createElement("input");
      input.type = "text";
      input.id = "setting-" + s.name;
      label.htmlFor = input.id;
      input.spellcheck = false;
      input.addEventListener("change", () => runLine(settingLine(s.name, input.value)));
      input.addEventListener("focus", () => { held = s.name; });
      input.addEventListener("blur", () => { held = null; });
      row.appendChild(input);
      controls.set(s.name, { show: (v) => { if (held !== s.name) input.value = v; } });
    }
    const reset = document.createElement("button");
    reset.className = "reset";
    reset.id = "reset-" + s.name;
    reset.textContent = "\u21ba";
    reset.title = `back to the default, ${s.numeric ? s.default : `"${s.default}"`}`;
    reset.setAttribute("aria-label", `reset ${s.name} to its default`);
    reset.addEventListener("click", () => runLine(settingLine(s.name, s.default)));
    row.appendChild(reset);
    box.appendChild(row);
    controls.get(s.name).show(s.value);
  }
}

function buildCommands(commands) {
  const box = $("commands");
  box.textContent = "";
  for (const c of commands) {
    const button = document.createElement("button");
    button.textContent = c.name;
    button.title = c.description;
    button.addEventListener("click", () => runLine(c.name));
    box.appendChild(button);
  }
}

// ---- The setup for the game, and the address that shares it ----

/** The console lines of the plug-in's settings that differ from their defaults: `saved`
 * those a settings file keeps, then for the console each time `tolvek_place`, which places
 * the box anew at the car, and the settings no file keeps. A setting such as
 * tolvek_move_center shifts the box from where it is, so after the placement the lines give
 * the same box however often they run. */
function setupLines() {
  const saved = [];
  const typed = [];
  for (const s of settings.values()) {
    if (s.simulator) continue;
    const same = s.numeric ? Number(s.value) === Number(s.default) : s.value === s.default;
    if (!same) (s.saved ? saved : typed).push(settingLine(s.name, s.value));
  }
  return { saved, typed: [kPlaceLine, ...typed] };
}
/** The plug-in's command that places the box at the car. */
const kPlaceLine = "tolvek_place";

function showSetup() {
  const { saved, typed } = setupLines();
  $("setup-saved").value = saved.join("\n");
  $("setup-console").value = typed.join("\n");
  const lines = [...saved, ...typed];
  $("setup-address").value = location.origin + location.pathname +
      (lines.length > 1 ? "#setup=" + encodeURIComponent(lines.join("\n")) : "");
}

async function copyText(text, told) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without the clipboard's permission the text is put in a field and copied from it.
    const area = document.createElement("textarea");
    area.value = text;
    document.body.appendChild(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
  $("copied").textContent = told;
  setTimeout(() => { $("copied").textContent = ""; }, 2000);
}
$("copy-setup").addEventListener("click", () => {
  const { saved, typed } = setupLines();
  copyText([...saved, ...typed].join("\n"), "copied");
});
$("copy-address").addEventListener("click",
                                   () => copyText($("setup-address").value, "address copied"));

/** Runs the lines of a shared setup that set a setting of the plug-in or place the box, in
 * their order, and nothing else. */
function applySharedSetup() {
  if (setupApplied || !sharedSetup) return;
  setupApplied = true;
  for (const line of sharedSetup.split("\n")) {
    const name = line.trim().split(/\s+/)[0];
    if (name === kPlaceLine || (settings.has(name) && !settings.get(name).simulator)) {
      runLine(line.trim());
    }
  }
}

/** A shared setup opened without a token: its lines, and how to open it in a session. */
function showSharedSetupAlone() {
  if (!sharedSetup) return;
  $("shared-setup").hidden = false;
  $("shared-fragment").textContent = "&" + location.hash.slice(1);
  $("shared-lines").textContent = sharedSetup;
}

// ---- The state ----

/** Once the session has ended, or closed the page, nothing on the page runs: its console line
 * says so with `note`. */
function showEnded(note) {
  lineInput.disabled = true;
  lineInput.value = "";
  lineInput.placeholder = note;
  for (const control of document.querySelectorAll(
           "header button, #controls button, #controls select, #controls input, " +
           "#settings input, #settings button, #world-settings input, #world-settings button, " +
           "#commands button")) {
    control.disabled = true;
  }
}

function showState() {
  if (!state) return;
  $("tick").textContent = frame ? frame.tick : state.tick;
  const tick = frame ? frame.tick : state.tick;
  $("time").textContent = `(${(tick / 120).toFixed(2)} s)`;
  $("rate").textContent = state.paused || state.ended ? "" :
                          `${Math.round(state.ticksPerSecond)} ticks/s`;
  $("run-state").textContent = state.ended ? "ended" :
    state.ticksLeft > 0 ? `sim_tick: ${state.ticksLeft} ticks to go` :
    state.paused ? "paused" : `running at ${state.speed}×`;
  $("stop-ticks").hidden = !(state.ticksLeft > 0);
  $("pages").textContent = state.pages > 1 ? `${state.pages} pages watch` : "";
  $("behind").hidden = !state.behind;
  $("pause").textContent = state.paused ? "resume" : "pause";
  $("step").disabled = !state.paused || state.ended;
  $("speed").value = String(state.speed);
  document.body.dataset.paused = state.paused;
}

const togglePause = () => runLine(state && state.paused ? "sim_resume" : "sim_pause");
const step = () => { if (state && state.paused) runLine("sim_tick 1"); };
$("pause").addEventListener("click", togglePause);
$("step").addEventListener("click", step);
$("stop-ticks").addEventListener("click", () => runLine("sim_stop"));
$("speed").addEventListener("change", () => runLine("sim_speed " + $("speed").value));
$("reset-camera").addEventListener("click", resetCamera);
$("clear-past").addEventListener("click", () => { clearPast(); resetPath(); });
$("place-box").addEventListener("click", () => runLine(kPlaceLine));

// ---- The keys, as on the replay page: wherever the focus is, but in a text field ----

/** Whether typing in `element` gives text, so that its keys are its own. */
function isTextField(element) {
  if (element.isContentEditable || element.tagName === "TEXTAREA") return true;
  return element.tagName === "INPUT" && !["button", "checkbox", "radio", "range", "submit",
                                          "reset", "color", "file", "image"].includes(element.type);
}
const ignoredKey = (event) =>
  event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target);
function keyCommand(event) {
  if (event.key === " ") return togglePause;
  if (event.key === ".") return step;
  const n = /^[1-9]$/.test(event.key) ? Number(event.key) : 0;
  const speed = $("speed");
  if (n < 1 || n > speed.options.length) return null;
  return () => runLine("sim_speed " + speed.options[n - 1].value);
}
document.addEventListener("keydown", (event) => {
  if (ignoredKey(event) || !state || state.ended) return;
  const command = keyCommand(event);
  if (!command) return;
  event.preventDefault();
  if (!event.repeat) command();
}, true);
// Some browsers take Space's release on a focused button as a click, its press prevented
// or not.
document.addEventListener("keyup", (event) => {
  if (event.key === " " && !ignoredKey(event)) event.preventDefault();
}, true);

// ---- The replay page of the session so far ----

$("download").addEventListener("click", () => send({ type: "replay" }));
// The session serves the replay at an address of its own, with a fresh token in it, which
// the browser downloads whole whatever its length.
function onReplay(message) {
  const link = document.createElement("a");
  link.href = message.url;
  link.download = "tolvek-live-replay.html";
  document.body.appendChild(link);
  link.click();
  link.remove();
}

// ---- Frames ----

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
  // The trail reaches kTrailTicks back, and holds at most kPathPoints points.
  let old = 0;
  while (old < path.count && (pathTicks[old] < message.tick - kTrailTicks ||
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

// ---- The picture's pointer: the camera, a throw, the car ----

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

// ---- The socket ----

function onMessage(event) {
  const message = JSON.parse(event.data);
  switch (message.type) {
    case "hello":
      scene = message.scene;
      room = message.room;
      settings = new Map(message.settings.map((s) => [s.name, s]));
      buildSettings();
      buildCommands(message.commands);
      logList.textContent = "";
      for (const line of message.log) logLine(line);
      state = message.state;
      showState();
      showSetup();
      applySharedSetup();
      document.body.dataset.ready = "true";
      break;
    case "frame":
      onFrame(message);
      showState();
      break;
    case "log":
      for (const line of message.lines) logLine(line);
      break;
    case "setting": {
      const s = settings.get(message.name);
      if (!s) break;
      s.value = message.value;
      controls.get(message.name).show(message.value);
      if (/^tolvek_(._size|move_center)$/.test(message.name)) clearPast();
      showSetup();
      break;
    }
    case "state":
      state = message.state;
      showState();
      if (state.ended) {
        setConnection("closed", "The session has ended: tolvek-sim has stopped.");
        showEnded("the session has ended: lines no longer run");
      }
      break;
    case "completion":
      onCompletion(message);
      break;
    case "replay":
      onReplay(message);
      break;
    case "error":
      logLine("page: error: " + message.message);
      break;
  }
}

function connect() {
  setConnection("connecting", "");
  let opened = false;
  socket = new WebSocket(`ws://${location.host}/socket`,
                         token ? ["tolvek", "token-" + token] : ["tolvek"]);
  socket.addEventListener("open", () => {
    opened = true;
    setConnection("open", "");
  });
  socket.addEventListener("message", onMessage);
  socket.addEventListener("close", (event) => {
    if (!opened) {
      showSharedSetupAlone();
      setConnection("refused", token
          ? "The session refused this page: its token (#token= in the address) is not the one " +
            "tolvek-sim printed. Open the address tolvek-sim printed."
          : "The session refused this page: the address has no token. Open the address " +
            "tolvek-sim printed, which ends in #token=…");
    } else if (event.reason) {
      // The session closed this page, saying why (it read too slowly): reloading opens it anew.
      setConnection("closed", "The session closed this page: " + event.reason +
                              ". Reload the page to open it again.");
    } else if (document.body.dataset.connection !== "closed") {
      setConnection("closed", "The connection to the session was lost: tolvek-sim has stopped.");
    }
    if (opened) {
      showEnded(event.reason ? "the session closed this page: reload it to run lines"
                             : "the session has ended: lines no longer run");
    }
  });
}
connect();
