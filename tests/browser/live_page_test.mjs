// The live page of tolvek-sim --serve in headless Chromium: refused without its token or with
// a wrong one, and saying so; with it, tolvek_place typed on its console line draws the box's
// white lines; the tolvek_x_size slider makes them wider and the console's value follows; a
// ball thrown by a drag onto the box bounces, in the log and on the page; the log shows a
// bounce, an error and a page's line each in its style from its event, and the news of the
// box placed anew clears the rings; a step while
// paused moves the tick on by one; the replay page of 20 000 frames more downloads whole and
// opens; the setup's lines
// hold the changed setting, and its #setup= address opens a page that sets the same size;
// the sim_gravity slider dragged upwards makes a falling ball rise and logs one line; the
// camera turned by a drag and the wheel logs nothing, and its reset puts it back; Space
// pauses and resumes, the . key steps, the digits choose the speed; a setting's reset gives
// its default; sim_ball none and the clear control clear the trail and the rings; the
// shared setup opened twice gives the same centre, and opened without a token shows its
// lines; every form element has a label; the hello's clock gives the speed menu and the
// time shown, and its controls those of the settings (sim_world a menu that runs its line);
// the controls take one row at 1280 and 1366 pixels across; the console line is disabled once the session ended; no JavaScript error is
// raised. Screenshots at 1366x768 and 1920x1080 stay in the work folder for a person to
// look at.
//
//   node live_page_test.mjs TOLVEK_SIM WORK_FOLDER CHROMIUM
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { check, failures } from "./Checks.mjs";
import { Browser } from "./DevTools.mjs";
import { decodePng } from "./Png.mjs";

const [simulator, work, chromium] = process.argv.slice(2);

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(path.join(work, "downloads"), { recursive: true });

// The session, on a port of its own; it ends with the test however the test ends.
const session = spawn(simulator, ["--serve", "--port", "0", "--no-timing"],
                      { cwd: work, stdio: ["ignore", "pipe", "pipe"] });
let sessionOut = "";
session.stdout.on("data", (chunk) => { sessionOut += chunk; });
session.stderr.on("data", (chunk) => { sessionOut += chunk; });
const sessionEnded = new Promise((resolve) => session.on("exit", resolve));
let browser = null;
async function cleanUp() {
  if (browser) await browser.close();
  if (session.exitCode === null) session.kill("SIGKILL");
}
process.on("uncaughtException", async (error) => {
  console.error(error);
  await cleanUp();
  process.exit(1);
});

// How long any wait may last: enough for a loaded two-core machine under the sanitizers. A
// wait ends as soon as its condition holds, so this only bounds a failure. Every condition
// polled in the page reads what may not be there yet without throwing (`?.`): the page may
// have no body, nor its script run, when the first poll comes.
const patience = 30;

async function waitUntil(test, seconds, what) {
  const until = Date.now() + seconds * 1000;
  while (!test()) {
    if (Date.now() > until) throw new Error(`waited ${seconds} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
await waitUntil(() => /open http:\/\/\S+/.test(sessionOut), patience, "the session's address");
const address = sessionOut.match(/open (http:\/\/\S+)/)[1];
const token = new URL(address).hash.match(/token=([0-9a-f]+)/)[1];
const origin = new URL(address).origin;

browser = Browser.start(chromium, path.join(work, "profile"),
                        process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []);
const errors = [];
browser.onEvent((event) => {
  if (event.method === "Runtime.exceptionThrown") {
    errors.push(event.params.exceptionDetails.exception?.description ??
                event.params.exceptionDetails.text);
  }
});

/// Keeps each state message the page's socket receives in `tolvekTestStates`, in order:
/// the session sends one every half second by its own clock, with its tick; and the hello
/// in `tolvekTestHello`. Where `tolvekTestClock` is set, the page is handed the hello with
/// that clock in place of the session's.
const stateRecorder = `(() => {
  window.tolvekTestStates = [];
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (event) => {
        const message = typeof event.data === "string" ? JSON.parse(event.data) : null;
        if (message?.type === "state") window.tolvekTestStates.push(message.state);
        if (message?.type === "hello") window.tolvekTestHello = message;
      });
    }
    addEventListener(type, listener, ...rest) {
      if (type !== "message" || !window.tolvekTestClock) {
        return super.addEventListener(type, listener, ...rest);
      }
      return super.addEventListener(type, (event) => {
        const message = JSON.parse(event.data);
        if (message.type !== "hello") return listener(event);
        message.clock = window.tolvekTestClock;
        return listener(new MessageEvent("message", { data: JSON.stringify(message) }));
      }, ...rest);
    }
  };
})()`;

async function open(url, width, height, before = "") {
  const page = await browser.openPage();
  await page.send("Runtime.enable");
  await page.send("Page.enable");
  if (before) await page.send("Page.addScriptToEvaluateOnNewDocument", { source: before });
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: stateRecorder });
  await page.send("Emulation.setDeviceMetricsOverride",
                  { width, height, deviceScaleFactor: 1, mobile: false });
  await page.send("Page.navigate", { url });
  return page;
}

const isWhite = ([r, g, b]) => Math.min(r, g, b) >= 200;
async function pixels(page) {
  const png = await page.screenshot();
  return { png, image: decodePng(png) };
}
/// The white pixels within `reach` of the client point p.
function whiteNear(image, p, reach = 2) {
  let count = 0;
  for (let dy = -reach; dy <= reach; ++dy) {
    for (let dx = -reach; dx <= reach; ++dx) {
      const x = Math.round(p[0]) + dx;
      const y = Math.round(p[1]) + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      if (isWhite(image.at(x, y))) ++count;
    }
  }
  return count;
}
const frameOf = (page) => page.evaluate("tolvekLive.frame()");
// Conditions in the page, each false (or NaN) while what it reads is not there yet.
const ready = "document.body?.dataset.ready === 'true' && !!window.tolvekLive?.frame()";
const sizeSlider = "Number(document.getElementById('setting-tolvek_x_size')?.value)";
const boxWidth = "(window.tolvekLive?.frame()?.box ? tolvekLive.frame().box[3] - tolvekLive.frame().box[0] : NaN)";
const logShown = "(document.getElementById('log')?.innerText ?? '')";
const ballHeight = "window.tolvekLive?.frame()?.ball?.[2]";
const logText = (page) => page.evaluate("document.getElementById('log').innerText");

async function typeLine(page, text) {
  await page.evaluate("document.getElementById('line').focus()");
  await page.send("Input.insertText", { text });
  for (const type of ["keyDown", "keyUp"]) {
    await page.send("Input.dispatchKeyEvent", { type, key: "Enter", code: "Enter",
                                                windowsVirtualKeyCode: 13, text: "\r" });
  }
}
async function press(page, key, code, keyCode) {
  await page.send("Input.dispatchKeyEvent", { type: "keyDown", key, code,
                                              windowsVirtualKeyCode: keyCode, text: key });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", key, code,
                                              windowsVirtualKeyCode: keyCode });
}
const space = (page) => press(page, " ", "Space", 32);
/// How often the log holds a line that starts with `start`.
const linesStarting = (start) =>
  `[...document.querySelectorAll('#log li')].filter((e) => e.textContent.startsWith(${JSON.stringify(start)})).length`;
/// Whether the log shows a line of an event of `kind`, in the style `style` ("" for none),
/// that starts with `start` and holds `holds`.
const shownAs = (kind, style, start, holds) =>
  `[...document.querySelectorAll('#log li')].some((e) => e.dataset.kind === ${JSON.stringify(kind)} &&
     e.className === ${JSON.stringify(style)} && e.textContent.startsWith(${JSON.stringify(start)}) &&
     e.textContent.includes(${JSON.stringify(holds)}))`;
/// Drags the mouse from (x, y) by (dx, dy) in `steps` moves.
async function drag(page, x, y, dx, dy, steps) {
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x, y, button: "left",
                                                clickCount: 1 });
  for (let k = 1; k <= steps; ++k) {
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", button: "left", buttons: 1,
                                                  x: x + (dx * k) / steps, y: y + (dy * k) / steps });
  }
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: x + dx, y: y + dy,
                                                button: "left", clickCount: 1 });
}
const boxCentre = "(window.tolvekLive?.frame()?.box ? [0, 1, 2].map((k) => (tolvekLive.frame().box[k] + tolvekLive.frame().box[k + 3]) / 2) : null)";
/// Whether the controls under the picture lie in one row, the stop of a long sim_tick shown
/// as while one runs: every control's box spans the height of the first's.
const controlsInOneRow = `(() => {
  const stop = document.getElementById('stop-ticks');
  const hidden = stop.hidden;
  stop.hidden = false;
  const boxes = [...document.getElementById('controls').children].filter((e) => !e.hidden)
    .map((e) => e.getBoundingClientRect());
  stop.hidden = hidden;
  return boxes.every((b) => b.top < boxes[0].bottom && b.bottom > boxes[0].top);
})()`;
/// The form elements of the page that no label names.
const unlabelled = `[...document.querySelectorAll('input, select, textarea, button')]
  .filter((e) => e.type !== 'hidden' && e.labels?.length === 0 && !e.getAttribute('aria-label') &&
                 !(e.tagName === 'BUTTON' && e.textContent.trim()))
  .map((e) => e.id || e.outerHTML.slice(0, 60))`;

/// axe-core's script, installed with npm beside the work folder once, or null where npm
/// cannot reach its registry: then the labels' own check above stands alone.
function axeSource() {
  const folder = path.join(path.dirname(work), "axe-core");
  const file = path.join(folder, "node_modules", "axe-core", "axe.min.js");
  if (!fs.existsSync(file)) {
    spawnSync("npm", ["install", "--prefix", folder, "--no-audit", "--no-fund", "--silent",
                      "axe-core@4"], { stdio: "ignore", timeout: 120000 });
  }
  return fs.existsSync(file) ? fs.readFileSync(file, "utf8") : null;
}
/// The rules axe-core finds the page breaking, with the elements of each.
async function axeViolations(page, source) {
  await page.send("Runtime.evaluate", { expression: source });
  const run = await page.send("Runtime.evaluate", {
    expression: "axe.run().then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`))",
    awaitPromise: true, returnByValue: true });
  return run.result.value;
}

async function click(page, x, y) {
  for (const type of ["mousePressed", "mouseReleased"]) {
    await page.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  }
}
async function clickElement(page, id) {
  const [x, y] = await page.evaluate(`(() => { const e = document.getElementById(${JSON.stringify(id)});
    e.scrollIntoView({ block: "center" });
    const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  await click(page, x, y);
}
/// The width on the picture, in pixels, of the plug-in's lines in the frame shown.
function linesWidth(frame) {
  const xs = [];
  for (let k = 0; k < frame.lines.length; k += 5) xs.push(frame.lines[k], frame.lines[k + 2]);
  return Math.max(...xs) - Math.min(...xs);
}

try {
  // Without the token, and with a wrong one, the socket is refused and the page says so.
  for (const [url, what] of [[`${origin}/`, "without a token"],
                             [`${origin}/#token=${"0".repeat(32)}`, "with a wrong token"]]) {
    const page = await open(url, 1366, 768);
    // Until the page's script has run there is no body to read, nor a connection.
    await page.waitFor("['refused', 'open', 'closed'].includes(document.body?.dataset.connection)",
                       patience);
    check(await page.evaluate("document.body.dataset.connection") === "refused",
          `a page ${what} is not refused`);
    const banner = await page.evaluate("document.getElementById('banner').innerText");
    check(/refused/.test(banner) && /token/.test(banner),
          `a page ${what} does not say it was refused for its token: "${banner}"`);
  }

  const page = await open(address, 1366, 768);
  await page.waitFor(ready, patience);
  fs.writeFileSync(path.join(work, "opened-1366x768.png"), await page.screenshot());
  // The controls hold one row in the windows of laptops, so that the picture keeps its
  // height whatever shows.
  for (const [width, height] of [[1280, 720], [1366, 768]]) {
    await page.send("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: 1, mobile: false });
    await page.waitFor(`innerWidth === ${width} && innerHeight === ${height}`, patience);
    check(await page.evaluate(controlsInOneRow),
          `at ${width} x ${height} the controls under the picture take more than one row`);
  }
  check(await page.evaluate("!document.getElementById('start-hint').hidden"),
        "a fresh session does not say how to start");
  // The hello tells the clock, the game's 120 ticks a second and sim_speed's limits, and the
  // control of each setting; the page shows what it tells.
  const hello = await page.evaluate("window.tolvekTestHello");
  check(JSON.stringify(hello.clock) === '{"ticksPerSecond":120,"slowest":0.25,"fastest":8}',
        `the hello's clock is ${JSON.stringify(hello.clock)}`);
  const speeds = await page.evaluate("[...document.getElementById('speed').options].map((o) => o.value)");
  check(speeds.join() === "0.25,0.5,1,2,4,8", `the speed menu offers ${speeds}`);
  for (const [name, control, tag] of [["tolvek_moving", "switch", "checkbox"],
                                      ["tolvek_x_size", "slider", "range"],
                                      ["tolvek_move_center", "text", "text"],
                                      ["sim_world", "choice", "select-one"]]) {
    const told = hello.settings.find((s) => s.name === name)?.control;
    const shown = await page.evaluate(`document.getElementById('setting-${name}')?.type`);
    check(told === control && shown === tag,
          `${name}: the hello tells a ${told}, the page shows a ${shown}`);
  }
  const worldChoices = await page.evaluate("[...document.getElementById('setting-sim_world').options].map((o) => o.value)");
  check(worldChoices.join() === "room,arena,open", `sim_world's menu offers ${worldChoices}`);
  // A page told another clock shows that one: it restates none of the session's numbers.
  const otherClock = await open(address, 1366, 768,
                          "window.tolvekTestClock = { ticksPerSecond: 60, slowest: 0.5, fastest: 2 };");
  await otherClock.waitFor(ready, patience);
  const otherSpeeds = await otherClock.evaluate("[...document.getElementById('speed').options].map((o) => o.value)");
  check(otherSpeeds.join() === "0.5,1,2", `told 0.5 to 2, the speed menu offers ${otherSpeeds}`);
  const otherTime = await otherClock.evaluate(`(() => { const tick = Number(document.getElementById('tick').textContent);
    return document.getElementById('time').textContent === "(" + (tick / 60).toFixed(2) + " s)"; })()`);
  check(otherTime, "told 60 ticks a second, the page does not show the time by it");
  await otherClock.close();
  const nameless = await page.evaluate(unlabelled);
  check(nameless.length === 0, `form elements without a label: ${nameless}`);
  const axe = axeSource();
  if (axe) {
    const violations = await axeViolations(page, axe);
    check(violations.length === 0, `axe-core finds: ${violations.join("; ")}`);
  } else {
    console.log("axe-core is not at hand (npm cannot reach its registry): the labels are checked alone");
  }


  // tolvek_place typed on the console line: the box's white lines in the picture.
  await typeLine(page, "tolvek_place");
  await page.waitFor("window.tolvekLive?.frame()?.lines.length >= 12", patience);
  let frame = await frameOf(page);
  const placed = await pixels(page);
  fs.writeFileSync(path.join(work, "placed-1366x768.png"), placed.png);
  const corner = (bx) => page.evaluate(`tolvekLive.clientPoint(${JSON.stringify(bx)})`);
  // The box's top edge on the far side, halfway along: where its white line is drawn.
  const edgeMiddle = await corner([0, 500, 1017]);
  check(edgeMiddle && whiteNear(placed.image, edgeMiddle) > 0,
        `no white line of the box where its edge (0, 500, 1017) shows, ${edgeMiddle}`);
  check(/tolvek_place: the box is on/.test(await logText(page)),
        "the log does not tell that tolvek_place put the box on");
  check(await page.evaluate("document.getElementById('start-hint').hidden"),
        "the hint to start stays over the box");
  // The camera turned by a drag and zoomed by the wheel: the view moves, the log stays.
  const viewBefore = await page.evaluate("tolvekLive.frame().view.eye");
  // Away from the hint in the middle.
  const [px, py] = await page.evaluate(`(() => { const r = document.getElementById('picture')
    .getBoundingClientRect(); return [r.left + r.width / 4, r.top + r.height * 0.8]; })()`);
  await drag(page, px, py, 200, 40, 10);
  await page.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: px, y: py, deltaX: 0,
                                                deltaY: 300 });
  await page.waitFor(`JSON.stringify(tolvekLive.frame()?.view.eye) !== ${JSON.stringify(JSON.stringify(viewBefore))}`,
                     patience);
  check(!/sim_camera/.test(await logText(page)), "the camera's moves are in the log");
  // The camera's reset: as the session started, turned to the box's centre (0, 0, 517).
  await clickElement(page, "reset-camera");
  await page.waitFor("JSON.stringify(tolvekLive.frame()?.view.eye) === '[-2600,-1900,1567]'", patience);
  frame = await frameOf(page);
  const widthBefore = linesWidth(frame);

  // The slider of tolvek_x_size, clicked at a quarter: the lines wider, the value changed.
  const [sx, sy] = await page.evaluate(`(() => { const r = document.getElementById('setting-tolvek_x_size')
    .getBoundingClientRect(); return [r.left + r.width * 0.25, r.top + r.height / 2]; })()`);
  await click(page, sx, sy);
  await page.waitFor(`${sizeSlider} > 1500`, patience);
  const chosen = Number(await page.evaluate("document.getElementById('setting-tolvek_x_size').value"));
  await page.waitFor(`${boxWidth} > 1500`, patience);
  frame = await frameOf(page);
  check(linesWidth(frame) > widthBefore * 1.2,
        `the lines are ${linesWidth(frame)} pixels wide after the slider, ${widthBefore} before`);
  // The plug-in keeps whole half sizes.
  check(Math.abs(frame.box[3] - frame.box[0] - chosen) <= 1,
        `the box is ${frame.box[3] - frame.box[0]} wide, the slider says ${chosen}`);
  await typeLine(page, "tolvek_x_size");
  await page.waitFor(`${logShown}.includes('tolvek_x_size "${chosen}"')`, patience);
  check(await page.evaluate(linesStarting("page> tolvek_x_size ")) === 1,
        "the slider's click logged other than one line");

  // A ball thrown onto the box with a drag on the floor: a bounce in the log and the page.
  await page.evaluate("document.querySelector('input[value=throw]').click()");
  const from = await corner([-2200, 0, 0]);
  const to = await corner([-1300, 0, 0]);
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: from[0], y: from[1],
                                                button: "left", clickCount: 1 });
  for (let k = 1; k <= 10; ++k) {
    await page.send("Input.dispatchMouseEvent", {
      type: "mouseMoved", button: "left", buttons: 1,
      x: from[0] + ((to[0] - from[0]) * k) / 10, y: from[1] + ((to[1] - from[1]) * k) / 10 });
  }
  fs.writeFileSync(path.join(work, "throwing-1366x768.png"), await page.screenshot());
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: to[0], y: to[1],
                                                button: "left", clickCount: 1 });
  await page.waitFor(`/ball bounced off -X/.test(${logShown})`, patience);
  await page.waitFor("Number(document.body?.dataset.boxBounces) >= 1", patience);
  check(/page> sim_ball -2200 0 \d+ 1800 0 900/.test(await logText(page)),
        "the throw did not run as the sim_ball line of its drag");
  fs.writeFileSync(path.join(work, "bounced-1366x768.png"), await page.screenshot());
  await page.waitFor("window.tolvekLive?.past().rings >= 1 && tolvekLive.past().trail >= 1", patience);

  // Each line of the log is shown from its event: the bounce in the bounces' style, a line
  // that errors in the errors', and one that moves the box (placed anew at a car moved, while
  // paused, so that no bounce comes meanwhile) with its news, which clears the rings.
  check(await page.evaluate(shownAs("bounce", "bounce", "tick ", "ball bounced off -X")),
        "the bounce is not shown as a bounce");
  await typeLine(page, "sim_tick many");
  await page.waitFor(shownAs("error", "error", "error: sim_tick", ""), patience);
  await typeLine(page, "sim_pause");
  await page.waitFor("window.tolvekTestStates?.at(-1)?.paused === true", patience);
  await typeLine(page, "sim_car 400 0 17");
  await typeLine(page, "tolvek_place");
  await page.waitFor(shownAs("box", "", "tolvek_place: the box is placed anew at the car (400, 0, 17)", ""),
                     patience);
  check(await page.evaluate("tolvekLive.past().rings") === 0, "the box's news left the rings");
  check(await page.evaluate(shownAs("line", "typed", "page> sim_car 400 0 17", "")),
        "the page's line is not shown as a line run");
  await typeLine(page, "sim_car 0 0 17");
  await typeLine(page, "tolvek_place");
  await page.waitFor(shownAs("box", "", "tolvek_place: the box is placed anew at the car (0, 0, 17)", ""),
                     patience);
  await typeLine(page, "sim_resume");
  await page.waitFor("window.tolvekTestStates?.at(-1)?.paused === false", patience);

  // The digits choose the speed, from the list's first; the keys work with the focus on
  // the slider, as everywhere but in a text field.
  await page.evaluate("document.getElementById('setting-tolvek_x_size').focus()");
  await press(page, "2", "Digit2", 50);
  await page.waitFor("window.tolvekTestStates?.at(-1)?.speed === 0.5", patience);
  await press(page, "3", "Digit3", 51);
  await page.waitFor("window.tolvekTestStates?.at(-1)?.speed === 1", patience);

  // Paused by Space, the tick stays over two of the session's states, half a second apart
  // by its clock; a frame sent before the pause comes before the state that tells it. The
  // . key then moves the tick on by one.
  await space(page);
  await page.waitFor("window.tolvekTestStates?.at(-1)?.paused === true", patience);
  const pausedStates = await page.evaluate("tolvekTestStates.length");
  const pausedAt = Number(await page.evaluate("document.getElementById('picture').dataset.tick"));
  await page.waitFor(`tolvekTestStates.length >= ${pausedStates + 2}`, patience);
  const heldTicks = await page.evaluate(`tolvekTestStates.slice(${pausedStates - 1}).map((s) => s.tick)`);
  check(new Set(heldTicks).size === 1, `the session's tick goes on while paused: ${heldTicks}`);
  check(Number(await page.evaluate("document.getElementById('picture').dataset.tick")) === pausedAt,
        "the tick shown goes on while paused");
  await press(page, ".", "Period", 190);
  await page.waitFor(`Number(document.getElementById('picture')?.dataset.tick) > ${pausedAt}`,
                     patience);
  const stepped = Number(await page.evaluate("document.getElementById('picture').dataset.tick"));
  check(stepped === pausedAt + 1, `a step went from tick ${pausedAt} to ${stepped}`);
  await space(page);
  await page.waitFor("window.tolvekTestStates?.at(-1)?.paused === false", patience);

  // The past clears: the clear control, and sim_ball none for a new throw's rings.
  await clickElement(page, "clear-past");
  await page.waitFor("window.tolvekLive?.past().rings === 0", patience);
  await typeLine(page, "sim_ball -2200 0 200 1800 0 900");
  await page.waitFor("window.tolvekLive?.past().rings >= 1", patience);
  await typeLine(page, "sim_ball none");
  await page.waitFor("window.tolvekLive?.past().rings === 0 && tolvekLive.past().trail === 0",
                     patience);

  // The replay page of a session of over 20 000 frames, downloaded, is whole (the size the
  // log tells) and opens.
  await typeLine(page, "sim_tick 20000");
  await page.waitFor(`Number(document.getElementById('picture')?.dataset.tick) >= ${stepped + 20000}`,
                     patience);
  // The file can be there before the browser has written it whole: only the download's end,
  // told as an event, says it is.
  const downloadsDone = [];
  browser.onEvent((event) => {
    if (event.method === "Browser.downloadProgress" && event.params.state !== "inProgress") {
      downloadsDone.push(event.params.state);
    }
  });
  await browser.send("Browser.setDownloadBehavior", {
    behavior: "allow", downloadPath: path.join(work, "downloads"), eventsEnabled: true });
  await clickElement(page, "download");
  const replayFile = path.join(work, "downloads", "tolvek-live-replay.html");
  await waitUntil(() => downloadsDone.length > 0, patience, "the replay page's download to end");
  check(downloadsDone[0] === "completed", `the replay page's download ended ${downloadsDone[0]}`);
  await page.waitFor(`/ready for the page that asked to download \\((\\d+) bytes\\)/.test(${logShown})`,
                     patience);
  const told = Number(/ready for the page that asked to download \((\d+) bytes\)/
    .exec(await logText(page))[1]);
  check(fs.statSync(replayFile).size === told,
        `the replay page downloaded has ${fs.statSync(replayFile).size} bytes, not the ${told} told`);
  const replay = await open(pathToFileURL(replayFile).href, 1366, 768);
  await replay.waitFor("document.body?.dataset.ready === 'true'", patience);

  // The setup: the changed setting's line for the settings file; the placement and the
  // shift, which no file keeps, for the console; all of them copied.
  await typeLine(page, 'tolvek_move_center "y 200"');
  await page.waitFor("document.getElementById('setup-console')?.value.includes('tolvek_move_center')", patience);
  const saved = await page.evaluate("document.getElementById('setup-saved').value");
  check(saved.split("\n").includes(`tolvek_x_size ${chosen}`),
        `the settings file's lines do not hold tolvek_x_size ${chosen}: "${saved}"`);
  const typedLines = await page.evaluate("document.getElementById('setup-console').value");
  check(typedLines === 'tolvek_place\ntolvek_move_center "y 200"',
        `the console's lines are "${typedLines}"`);
  const lines = `${saved}\n${typedLines}`;
  await browser.send("Browser.grantPermissions",
                     { origin, permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"] });
  await clickElement(page, "copy-setup");
  await page.waitFor("document.getElementById('copied')?.textContent === 'copied'", patience);
  const read = await page.send("Runtime.evaluate", {
    expression: "navigator.clipboard.readText().catch(() => null)", awaitPromise: true,
    returnByValue: true });
  const copied = read.result.value;
  check(copied === null || copied === lines, `the clipboard holds "${copied}", not the lines`);
  const shared = await page.evaluate("document.getElementById('setup-address').value");
  check(shared.startsWith(`${origin}/#setup=`) && !shared.includes(token),
        `the setup's address is "${shared}"`);
  // Without its token the address shows its lines and how to run them, and no controls.
  const alone = await open(shared, 1366, 768);
  await alone.waitFor("document.body?.dataset.connection === 'refused'", patience);
  check(await alone.evaluate("document.getElementById('shared-lines').textContent") === lines &&
        await alone.evaluate("getComputedStyle(document.querySelector('main')).display") === "none",
        "the address without its token does not show its lines alone");
  fs.writeFileSync(path.join(work, "shared-without-token-1366x768.png"), await alone.screenshot());

  // The setting's reset gives its default; the shared address, opened twice, sets the same
  // size and the same centre: placed at the car anew, then shifted.
  await clickElement(page, "reset-tolvek_x_size");
  await page.waitFor(`${boxWidth} === 1000`, patience);
  const opened = [replay, alone];
  for (const time of [1, 2]) {
    await typeLine(page, 'tolvek_move_center "x 300"');
    await page.waitFor(`${boxCentre}?.[0] === 300`, patience);
    const second = await open(`${shared}&token=${token}`, 1920, 1080);
    opened.push(second);
    await second.waitFor(ready, patience);
    await second.waitFor(`${sizeSlider} === ${chosen}`, patience);
    await second.waitFor(`Math.abs(${boxWidth} - ${chosen}) <= 1 && ${boxCentre}?.[0] === 0`, patience);
    const centre = await second.evaluate(boxCentre);
    check(centre[1] === 200, `the shared setup opened ${time} times puts the centre at ${centre}`);
    await page.waitFor(`${sizeSlider} === ${chosen}`, patience);
    if (time === 1) fs.writeFileSync(path.join(work, "shared-1920x1080.png"), await second.screenshot());
  }

  // While the box moves, nine in ten animation frames or more draw a frame not drawn
  // before: frames come as the ticks make them, 120 a second, not bunched, which would leave
  // one in as many as a bunch holds (two in three drew one with Nagle's algorithm against a
  // delayed ACK). Counted in the page over 240 animation frames, those alone that came at
  // the usual interval: one that came late, the browser itself held up by a loaded machine,
  // says nothing of the frames. The other pages close first: drawn in software, each page's
  // picture takes a core's time that on two cores holds up the browser's reads of the
  // socket, which then bunch the frames too.
  for (const other of opened) await other.close();
  await page.send("Page.bringToFront");
  for (const line of ["tolvek_x_moving_distance 300", "tolvek_x_speed 4", "tolvek_moving 1"]) {
    await typeLine(page, line);
  }
  const boxLeft = "tolvekLive.frame().box[0]";
  await page.waitFor(`${boxLeft} !== ${await page.evaluate(boxLeft)}`, patience);
  const since = await page.evaluate("performance.now()");
  await page.waitFor(`tolvekLive.shown(${since}).length > 240`, patience);
  const animationFrames = await page.evaluate(`tolvekLive.shown(${since})`);
  const intervals = animationFrames.slice(1).map(([time], k) => time - animationFrames[k][0]);
  const usual = [...intervals].sort((a, b) => a - b)[Math.floor(intervals.length / 2)];
  const onTime = animationFrames.slice(1).filter((_, k) => intervals[k] <= 1.5 * usual);
  const newPictures = onTime.filter(([, drewNew]) => drewNew).length;
  const windowSize = await page.evaluate("`${innerWidth} x ${innerHeight}`");
  const smoothness = `${newPictures} of the ${onTime.length} animation frames at the usual ` +
                     `${usual.toFixed(1)} ms (of ${intervals.length}) drew a new picture at ` +
                     windowSize;
  console.log(`the live page: ${smoothness}`);
  check(newPictures >= 0.9 * onTime.length, smoothness);
  await typeLine(page, "tolvek_moving 0");

  // The world's gravity, its slider dragged from the middle to a quarter: upwards, so that a
  // ball that fell from 1000 rises to the ceiling; the game's setup lines leave it out.
  await typeLine(page, "sim_ball 3000 3000 1000 0 0 0");
  await page.waitFor(`${ballHeight} < 900`, patience);
  const [gx, gy, gw] = await page.evaluate(`(() => { const e = document.getElementById('setting-sim_gravity');
    e.scrollIntoView({ block: "center" }); const r = e.getBoundingClientRect();
    return [r.left, r.top + r.height / 2, r.width]; })()`);
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: gx + gw / 2, y: gy,
                                                button: "left", clickCount: 1 });
  for (let k = 1; k <= 5; ++k) {
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", button: "left", buttons: 1,
                                                  x: gx + gw / 2 - (gw / 4) * k / 5, y: gy });
  }
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: gx + gw / 4, y: gy,
                                                button: "left", clickCount: 1 });
  await page.waitFor("Number(document.getElementById('setting-sim_gravity')?.value) < -10000",
                     patience);
  await page.waitFor(`${ballHeight} > 1500`, patience);
  // The release's line comes after the drag's quiet ones, which have raised the ball.
  await page.waitFor(`${linesStarting("page> sim_gravity -")} >= 1`, patience);
  check(await page.evaluate(linesStarting("page> sim_gravity -")) === 1,
        "the gravity slider's drag did not log one sim_gravity line");
  check(!(await page.evaluate("document.getElementById('setup-saved').value + document.getElementById('setup-console').value")).includes("sim_"),
        "the game's setup lines hold a setting of the simulator");
  fs.writeFileSync(path.join(work, "gravity-1366x768.png"), await page.screenshot());

  // sim_world's menu runs its line with the word chosen.
  await page.evaluate(`(() => { const menu = document.getElementById('setting-sim_world');
    menu.value = 'open'; menu.dispatchEvent(new Event('change')); })()`);
  await page.waitFor(`${linesStarting('page> sim_world "open"')} === 1`, patience);

  // exit typed on the page ends the session as a script's end does.
  await typeLine(page, "exit");
  // The deadline's timer must not keep Node running once the session has ended.
  await Promise.race([sessionEnded,
                      new Promise((resolve) => setTimeout(resolve, patience * 1000).unref())]);
  check(session.exitCode !== null, "exit on the page did not end the session");
  await page.waitFor("document.getElementById('line')?.disabled === true", patience);
  check(/summary: /.test(sessionOut), "the session ended without its summary");
} catch (error) {
  failures.push(error.message);
}
check(errors.length === 0, `JavaScript errors: ${errors.join("; ")}`);
await cleanUp();
if (failures.length > 0) {
  console.error(`the live page failed:\n  ${failures.join("\n  ")}\nthe session's output:\n${sessionOut}`);
  process.exit(1);
}
console.log("the live page: every check passed");
