// The demo's replay page in headless Chromium: opened at #tick=300 it shows tick 300, the
// plug-in's white lines where the trace puts them and the ball where the world table puts
// it; the right arrow key steps one frame on; no JavaScript error is raised. The
// screenshots stay in the work folder for a person to look at.
//
//   node replay_page_test.mjs TOLVEK_SIM WORK_FOLDER CHROMIUM
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { Browser } from "./DevTools.mjs";
import { decodePng } from "./Png.mjs";

const [simulator, work, chromium] = process.argv.slice(2);
const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// The demo, with its trace and its table of the world.
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
execFileSync(simulator, ["--demo", "--no-timing", "--trace", "trace.jsonl", "--csv", "world.csv"],
             { cwd: work, stdio: "ignore" });
const pagePath = path.join(work, "tolvek-sim.html");
const pageBytes = fs.statSync(pagePath).size;
check(pageBytes < 2 * 1024 * 1024, `the demo's page takes ${pageBytes} bytes, 2 MB at most`);
const pageText = fs.readFileSync(pagePath, "utf8");
// The SVG namespace is a name, not a place the page goes to.
check(!/(src|href)=|https?:|url\(|@import/.test(pageText.replaceAll("http://www.w3.org/2000/svg", "")),
      "the page refers to something outside itself");

/// The lines of the last frame drawn at `tick`, as the trace has them.
function drawnLines(tick) {
  let lines = [];
  for (const text of fs.readFileSync(path.join(work, "trace.jsonl"), "utf8").split("\n")) {
    if (!text.startsWith(`{"tick":${tick},`)) continue;
    const record = JSON.parse(text);
    if (record.event === "frame") lines = [];
    if (record.op === "DrawLine") lines.push([record.from, record.to]);
  }
  return lines;
}

/// The ball's location after the tick, as the world table has it.
function ballAt(tick) {
  const rows = fs.readFileSync(path.join(work, "world.csv"), "utf8").split("\n");
  const header = rows[0].split(",");
  const row = rows.find((r) => r.startsWith(`${tick},`)).split(",");
  return ["ball_x", "ball_y", "ball_z"].map((name) => Number(row[header.indexOf(name)]));
}

/// The page's camera, from where it stands and what it looks at alone.
function camera(view) {
  const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                           a[0] * b[1] - a[1] * b[0]];
  const unit = (a) => a.map((v) => v / Math.sqrt(dot(a, a)));
  const forward = unit(sub(view.target, view.eye));
  const right = unit(cross([0, 0, 1], forward));
  const up = cross(forward, right);
  const focal = 1 / Math.tan((view.fov * Math.PI) / 360);
  const [w, h] = view.canvas;
  return (p) => {
    const d = sub(p, view.eye);
    const scale = (focal * w) / 2 / dot(d, forward);
    return [w / 2 + dot(d, right) * scale, h / 2 - dot(d, up) * scale];
  };
}

const isWhite = ([r, g, b]) => Math.min(r, g, b) >= 170;
const isBall = ([r, g, b]) => r >= 180 && g >= 110 && g <= 190 && b <= 110;
/// White, or white blended with what lies beneath: the ball has hardly any blue.
const isLine = ([r, g, b]) => Math.min(r, g, b) >= 100;

/// Checks the screenshot of the frame of `tick`: two of its lines, and the ball.
function checkPicture(shot, canvasBox, view, tick) {
  const pixel = (x, y) => shot.at(Math.round(canvasBox.left + x), Math.round(canvasBox.top + y));
  const lines = drawnLines(tick);
  check(lines.length === 12, `tick ${tick}: the trace has ${lines.length} lines, not 12`);
  const longest = [...lines].sort((a, b) => length(b) - length(a)).slice(0, 2);
  for (const [from, to] of longest) {
    for (const t of [0.2, 0.35, 0.5, 0.65, 0.8]) {
      const x = from[0] + (to[0] - from[0]) * t;
      const y = from[1] + (to[1] - from[1]) * t;
      let white = false;
      for (let dx = -1; dx <= 1; ++dx) {
        for (let dy = -1; dy <= 1; ++dy) white = white || isWhite(pixel(x + dx, y + dy));
      }
      check(white, `tick ${tick}: no white pixel at (${x}, ${y}) on the line from ` +
                   `${from} to ${to}: ${pixel(x, y)}`);
    }
  }
  const project = camera(view);
  const ball = ballAt(tick);
  const centre = project(ball);
  const top = project([ball[0], ball[1], ball[2] + view.radius]);
  const radius = Math.hypot(top[0] - centre[0], top[1] - centre[1]);
  // Round the edge: inside it the ball's colour, outside it not. The plug-in's white lines
  // are drawn over the ball, so points under them, or at their blended edges, are left out.
  const ring = (share) => {
    let seen = 0;
    let ball = 0;
    for (let k = 0; k < 16; ++k) {
      const angle = (k * Math.PI) / 8;
      const colour = pixel(centre[0] + Math.cos(angle) * radius * share,
                           centre[1] + Math.sin(angle) * radius * share);
      if (isLine(colour)) continue;
      ++seen;
      if (isBall(colour)) ++ball;
    }
    return { seen, ball };
  };
  const inner = ring(0.85);
  const outer = ring(1.25);
  check(inner.seen >= 8 && inner.ball === inner.seen && outer.ball <= 2,
        `tick ${tick}: the ball at (${centre}), radius ${radius}, shows at ${inner.ball} of ` +
        `${inner.seen} points just inside its edge, ${outer.ball} of ${outer.seen} just outside`);
}
function length([from, to]) { return Math.hypot(to[0] - from[0], to[1] - from[1]); }

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tolvek-chromium-"));
const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
const browser = Browser.start(chromium, profile, asRoot ? ["--no-sandbox"] : []);
const errors = [];
browser.onEvent((message) => {
  if (message.method === "Runtime.exceptionThrown") {
    const details = message.params.exceptionDetails;
    errors.push(details.exception?.description ?? details.text);
  } else if (message.method === "Runtime.consoleAPICalled" &&
             ["error", "assert"].includes(message.params.type)) {
    errors.push(message.params.args.map((a) => a.value ?? a.description).join(" "));
  } else if (message.method === "Log.entryAdded" && message.params.entry.level === "error") {
    errors.push(message.params.entry.text);
  }
});
const timer = setTimeout(() => {
  console.log("the browser test took longer than 90 s");
  process.exit(1);
}, 90_000);

try {
  const page = await browser.openPage();
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  await page.send("Emulation.setDeviceMetricsOverride",
                  { width: 1960, height: 1100, deviceScaleFactor: 1, mobile: false });
  await page.send("Page.navigate", { url: pathToFileURL(pagePath).href + "#tick=300" });
  await page.waitFor("document.body && document.body.dataset.ready === 'true'", 30);

  const data = JSON.parse(await page.evaluate(
      "document.getElementById('replay-data').textContent"));
  const view = data.views[data.frames.view[data.frames.tick.indexOf(300)]];
  const canvasBox = await page.evaluate(
      "JSON.parse(JSON.stringify(document.getElementById('picture').getBoundingClientRect()))");
  check(canvasBox.width === view.canvas[0] && canvasBox.height === view.canvas[1],
        `the picture is shown at ${canvasBox.width} x ${canvasBox.height}, not its own size`);

  check(await page.evaluate("document.getElementById('tick').textContent") === "300",
        "opened at #tick=300, the page does not show tick 300");
  check((await page.evaluate("document.title")).endsWith("tick 300"),
        "the title does not name tick 300");
  let png = await page.screenshot();
  fs.writeFileSync(path.join(work, "replay-tick-300.png"), png);
  checkPicture(decodePng(png), canvasBox, view, 300);

  await page.press("ArrowRight", "ArrowRight", 39);
  check(await page.evaluate("document.getElementById('tick').textContent") === "301",
        "the right arrow does not step to tick 301");
  check(await page.evaluate("location.hash") === "#tick=301",
        "the address does not follow the step");
  png = await page.screenshot();
  fs.writeFileSync(path.join(work, "replay-tick-301.png"), png);
  checkPicture(decodePng(png), canvasBox, view, 301);
} catch (error) {
  failures.push(String(error.stack ?? error));
} finally {
  clearTimeout(timer);
  await browser.close();
  // Chromium's helper processes may still be writing their last files there for a moment.
  try {
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (error) {
    console.log(`could not remove the browser's profile ${profile}: ${error.message}`);
  }
}

for (const error of errors) failures.push(`the page raised a JavaScript error: ${error}`);
if (failures.length) {
  for (const failure of failures) console.log(`FAIL: ${failure}`);
  if (browser.stderr) console.log(`chromium said:\n${browser.stderr.slice(-2000)}`);
  process.exit(1);
}
console.log(`the replay page passes in Chromium; screenshots in ${work}`);
