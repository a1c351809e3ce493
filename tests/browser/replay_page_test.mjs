// The demo's replay page in headless Chromium, as a person meets it in windows from 800 to
// 2560 pixels wide: at each, the picture, the play button, the timeline and every plot lie
// inside the window with no scroll, no two labels of the plots or the timeline overlap (the
// short sessions of the examples too), the picture keeps its canvas's aspect and is drawn
// at the device's pixels and, beside the plots, as tall as the window lets it unless the
// plots are at their least width; opened at #tick=300 it shows tick 300 with the plug-in's
// white lines where the trace puts them and the ball where the world table puts it, scaled
// to the size shown, and ? shows the keys and the colours in sight. Then the readout under the
// pointer, clear of the axes; the keys, wherever the focus is, the speeds on the page's own
// clock and play on the last frame, the clicks on the picture,
// the timeline, a plot and the ? button, the reading under the pointer; a sampled session
// says so; a million ticks cost as much to draw a frame late as early; pictures of other
// canvas sizes fit too; a session with no ticks, one with no ball and one with no box show
// sentences in place of what they lack. No JavaScript error is raised. The screenshots stay
// in the work folder for a person to look at.
//
//   node replay_page_test.mjs TOLVEK_SIM WORK_FOLDER CHROMIUM
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { check, failures } from "./Checks.mjs";
import { Browser } from "./DevTools.mjs";
import { decodePng } from "./Png.mjs";

const [simulator, work, chromium] = process.argv.slice(2);

// The demo, with its trace and its table of the world, and the other sessions.
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
execFileSync(simulator, ["--demo", "--no-timing", "--trace", "trace.jsonl", "--csv", "world.csv"],
             { cwd: work, stdio: "ignore" });
const lob = "tolvek_place\nsim_ball -1000 250 1500 150 0 600\nsim_tick 600\n";
const sessions = {
  "wide-canvas": `sim_canvas 1920 1080\n${lob}`,
  "portrait-canvas": `sim_canvas 400 800\n${lob}`,
  sampled: "sim_fps 0\nsim_ball 0 0 500 900 700 0\nsim_tick 25000\n",
  "no-ticks": "",
  "no-ball": "tolvek_place\nsim_tick 600\n",
  "no-box": "sim_ball 0 0 800 300 0 0\nsim_tick 600\n",
};
// The short sessions of the examples, whose time axes hold few seconds.
const examples = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../examples");
for (const name of ["bounce", "motion"]) {
  sessions[name] = fs.readFileSync(path.join(examples, `${name}.txt`), "utf8");
}
// A million ticks, a ball thrown onto the moving box every 10 000: made once a run.
sessions.long = "tolvek_moving 1\ntolvek_x_speed 3\ntolvek_x_moving_distance 300\ntolvek_place\n" +
    "sim_ball -1000 250 1500 150 0 600\nsim_tick 10000\n".repeat(100);
for (const [name, script] of Object.entries(sessions)) {
  execFileSync(simulator, ["--no-timing", "--quiet", "--replay", `${name}.html`, "-"],
               { cwd: work, input: script, stdio: ["pipe", "ignore", "inherit"] });
}
const pageUrl = (name) => pathToFileURL(path.join(work, `${name}.html`)).href;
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

/// Checks the screenshot of the frame of `tick` shown in `box`: two of its lines, and the
/// ball, each where the canvas's pixels put it, scaled to the size shown.
function checkPicture(shot, box, view, tick, where) {
  const sx = box.width / view.canvas[0];
  const sy = box.height / view.canvas[1];
  const pixel = (x, y) => shot.at(Math.round(box.left + x * sx), Math.round(box.top + y * sy));
  const lines = drawnLines(tick);
  check(lines.length === 12, `tick ${tick}: the trace has ${lines.length} lines, not 12`);
  const longest = [...lines].sort((a, b) => length(b) - length(a)).slice(0, 2);
  for (const [from, to] of longest) {
    for (const t of [0.2, 0.35, 0.5, 0.65, 0.8]) {
      const x = from[0] + (to[0] - from[0]) * t;
      const y = from[1] + (to[1] - from[1]) * t;
      let white = false;
      for (let dx = -1; dx <= 1; ++dx) {
        for (let dy = -1; dy <= 1; ++dy) white = white || isWhite(pixel(x + dx / sx, y + dy / sy));
      }
      check(white, `${where}, tick ${tick}: no white pixel at canvas (${x}, ${y}) on the line ` +
                   `from ${from} to ${to}: ${pixel(x, y)}`);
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
  const inner = ring(0.8);
  const outer = ring(1.3);
  check(inner.seen >= 8 && inner.ball === inner.seen && outer.ball <= 2,
        `${where}, tick ${tick}: the ball at canvas (${centre}), radius ${radius}, shows at ` +
        `${inner.ball} of ${inner.seen} points just inside its edge, ${outer.ball} of ` +
        `${outer.seen} just outside`);
}
function length([from, to]) { return Math.hypot(to[0] - from[0], to[1] - from[1]); }

// The browser's profile in the test's own folder, which the next run clears whatever this
// one leaves there.
const profile = path.join(work, "profile");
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
  console.log("the browser test took longer than 120 s");
  process.exit(1);
}, 120_000);

/// The box of an element of the page, as JSON takes it.
const boxFunction = `(e) => { const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
           height: r.height }; }`;

/// What the page shows of its layout: the window, the scroll width and height and the boxes
/// of the parts that must be in sight, the picture's pixel store, and the labels of the
/// plots and the timeline: each with its text, its box, and the boxes of its panel and of
/// its plotting area.
const layoutExpression = `JSON.stringify((() => {
  const box = ${boxFunction};
  const picture = document.getElementById("picture");
  const label = (text) => {
    const panel = text.closest(".panel");
    return { text: text.textContent, box: box(text), time: !!text.closest("g.time-axis"),
             within: box(panel ?? text.closest("svg")),
             area: panel ? box(panel.querySelector("svg.plot")) : null };
  };
  return {
    width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
    scrollHeight: document.documentElement.scrollHeight,
    plotLabels: [...document.querySelectorAll("#plots text")].map(label),
    timelineLabels: [...document.querySelectorAll("#timeline text")].map(label),
    parts: { picture: box(picture), play: box(document.getElementById("play")),
             timeline: box(document.getElementById("timeline")),
             ...Object.fromEntries([...document.querySelectorAll(".panel")]
               .map((p) => [p.querySelector("svg").id, box(p)])) },
    store: [picture.width, picture.height], ratio: devicePixelRatio,
  };
})())`;

/// Checks that every part is in the window and nothing scrolls sideways; returns the layout.
async function checkLayout(page, where, panels = 4) {
  const layout = JSON.parse(await page.evaluate(layoutExpression));
  check(layout.scrollWidth <= layout.clientWidth,
        `${where}: the page scrolls sideways, ${layout.scrollWidth} wide in ${layout.clientWidth}`);
  const names = Object.keys(layout.parts);
  check(names.length === 3 + panels, `${where}: ${names.length - 3} plots, not ${panels}`);
  check(layout.scrollHeight <= layout.height,
        `${where}: the page is ${layout.scrollHeight} tall in a window ${layout.height} tall`);
  for (const [name, b] of Object.entries(layout.parts)) {
    check(b.width > 0 && b.height > 0 && b.left >= 0 && b.top >= 0 && b.right <= layout.width &&
          b.bottom <= layout.height,
          `${where}: the ${name} is not wholly in the window: ${JSON.stringify(b)}`);
  }
  checkLabels(layout.plotLabels, `${where}, the plots`);
  checkLabels(layout.timelineLabels, `${where}, the timeline`);
  return layout;
}

const inside = (b, within) => b.left >= within.left - 0.5 && b.right <= within.right + 0.5 &&
    b.top >= within.top - 0.5 && b.bottom <= within.bottom + 0.5;
const overlap = (a, b) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/// Checks that no two labels overlap, that each lies in its panel (or its axis), and that a
/// time label lies under its plotting area, from its left edge to its right.
function checkLabels(labels, where) {
  check(labels.length > 0, `${where}: no labels`);
  labels.forEach((label, k) => {
    check(inside(label.box, label.within),
          `${where}: "${label.text}" runs out of its panel: ${JSON.stringify(label.box)} in ` +
          `${JSON.stringify(label.within)}`);
    if (label.time) {
      check(label.box.left >= label.area.left - 0.5 && label.box.right <= label.area.right + 0.5,
            `${where}: the time "${label.text}" runs past its plot's edge: ` +
            `${JSON.stringify(label.box)} under ${JSON.stringify(label.area)}`);
    }
    for (const other of labels.slice(k + 1)) {
      check(!overlap(label.box, other.box),
            `${where}: "${label.text}" ${JSON.stringify(label.box)} and "${other.text}" ` +
            `${JSON.stringify(other.box)} overlap`);
    }
  });
}

/// Checks that ? shows the keys and the colours in sight, over the player, and Escape hides
/// them.
async function checkHelp(page, where) {
  const about = () => page.evaluate(`JSON.stringify((() => {
    const box = ${boxFunction};
    return { hidden: document.getElementById("about").hidden,
             keys: box(document.getElementById("keys")),
             legend: box(document.getElementById("legend")),
             window: { left: 0, top: 0, right: innerWidth, bottom: innerHeight } };
  })())`).then(JSON.parse);
  check((await about()).hidden, `${where}: the keys and the colours are shown at first`);
  await page.press("?", "Slash", 191, 8);
  const shown = await about();
  check(!shown.hidden && inside(shown.keys, shown.window) && inside(shown.legend, shown.window),
        `${where}: after ?, the keys and the colours are not in sight: ${JSON.stringify(shown)}`);
  await page.press("Escape", "Escape", 27);
  check((await about()).hidden, `${where}: Escape does not hide the keys and the colours`);
}

/// Opens `url` anew in a window of the size given: by way of a blank page, since the same
/// address again would only move to its fragment.
async function open(page, url, width, height, ratio = 1) {
  await page.send("Page.navigate", { url: "about:blank" });
  await page.waitFor("document.readyState === 'complete' && location.href === 'about:blank'", 30);
  await page.send("Emulation.setDeviceMetricsOverride",
                  { width, height, deviceScaleFactor: ratio, mobile: false });
  await page.send("Page.navigate", { url });
  await page.waitFor("document.body && document.body.dataset.ready === 'true'", 30);
}
const text = (page, id) => page.evaluate(`document.getElementById('${id}').textContent`);
const shownTick = async (page) => Number(await text(page, "tick"));
async function screenshot(page, name) {
  const png = await page.screenshot();
  fs.writeFileSync(path.join(work, `${name}.png`), png);
  return decodePng(png);
}

try {
  const page = await browser.openPage();
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  const data = JSON.parse(fs.readFileSync(pagePath, "utf8").match(
      /<script id="replay-data" type="application\/json">(.*?)<\/script>/s)[1]);
  const view = data.views[data.frames.view[data.frames.tick.indexOf(300)]];

  // The window sizes a person has, the last at twice the pixels; the plots under the
  // picture where the window is narrow, beside it where it is wide.
  for (const [width, height, ratio, plots] of [
    [800, 1000, 1, "under"], [1280, 720, 1, "beside"], [1366, 768, 1, "beside"],
    [1920, 1080, 1, "beside"], [2560, 1440, 1, "beside"], [1366, 768, 2, "beside"]]) {
    const where = `at ${width} x ${height}${ratio === 1 ? "" : ` x ${ratio}`}`;
    await open(page, pageUrl("tolvek-sim") + "#tick=300", width, height, ratio);
    const layout = await checkLayout(page, where);
    const { picture: p, timeline: t, play, ...panels } = layout.parts;
    check(Object.values(panels).every((b) => plots === "under" ? b.top >= t.bottom
                                                               : b.left >= p.right),
          `${where}: the plots are not ${plots} the picture`);
    // Beside the plots, the picture takes the height the window leaves it, the timeline
    // ending at the player's foot, unless the plots are already at their least width (300
    // pixels of 13-pixel type) and leave it no more.
    if (plots === "beside") {
      const [type, plotsWidth, foot] = await page.evaluate(`[
        parseFloat(getComputedStyle(document.body).fontSize),
        document.getElementById("plots").getBoundingClientRect().width,
        document.getElementById("player").getBoundingClientRect().bottom -
          parseFloat(getComputedStyle(document.getElementById("player")).paddingBottom)]`);
      check(plotsWidth <= (300 * type) / 13 + 1 || foot - t.bottom <= 2,
            `${where}: ${Math.round(foot - t.bottom)} pixels stay empty under the timeline ` +
            `while the plots beside take ${Math.round(plotsWidth)}`);
    }
    const shown = layout.parts.picture;
    check(Math.abs(shown.width / shown.height - view.canvas[0] / view.canvas[1]) < 0.01,
          `${where}: the picture is shown at ${shown.width} x ${shown.height}, not the ` +
          `canvas's aspect`);
    check(layout.store[0] === Math.round(shown.width * ratio) &&
          layout.store[1] === Math.round(shown.height * ratio),
          `${where}: the picture is drawn at ${layout.store}, not at the pixels it is shown at`);
    check(await shownTick(page) === 300, `${where}: opened at #tick=300, it does not show it`);
    check(await text(page, "time") === "2.50 s", `${where}: tick 300 is not shown at 2.50 s`);
    const shot = await screenshot(page, `replay-${width}x${height}${ratio === 1 ? "" : "x2"}`);
    if (ratio === 1) checkPicture(shot, shown, view, 300, where);
    await checkHelp(page, where);
    // Short sessions, whose time axes hold few seconds.
    if (ratio === 1) {
      for (const name of ["bounce", "motion"]) {
        await open(page, pageUrl(name), width, height);
        await checkLayout(page, `${name} ${where}`);
      }
    }
  }
  check((await page.evaluate("document.title")).endsWith("tick 300 (2.50 s)"),
        "the title does not name tick 300 and its time");
  check(await text(page, "length") === "of 1800 ticks (15.00 s)",
        "the page does not give the session's length as the summary does");

  // The keys, with the focus on the speed menu, which must keep its speed.
  await open(page, pageUrl("tolvek-sim") + "#tick=300", 1366, 768);
  await page.evaluate("document.getElementById('speed').focus()");
  const speed = () => page.evaluate("document.getElementById('speed').value");
  const steps = [
    ["ArrowRight", "ArrowRight", 39, 0, 301], ["ArrowRight", "ArrowRight", 39, 8, 421],
    ["ArrowLeft", "ArrowLeft", 37, 8, 301], ["ArrowLeft", "ArrowLeft", 37, 0, 300],
    ["PageDown", "PageDown", 34, 0, 1500], ["PageUp", "PageUp", 33, 0, 300],
    ["End", "End", 35, 0, 1799], ["PageDown", "PageDown", 34, 0, 1799],
    ["Home", "Home", 36, 0, 0], ["ArrowLeft", "ArrowLeft", 37, 0, 0],
  ];
  for (const [key, code, keyCode, modifiers, tick] of steps) {
    await page.press(key, code, keyCode, modifiers);
    check(await shownTick(page) === tick,
          `${key}${modifiers ? " with Shift" : ""} goes to tick ${await shownTick(page)}, not ${tick}`);
  }
  check(await speed() === "1", `the keys changed the speed menu to ${await speed()}`);
  check(await page.evaluate("document.activeElement.id") === "speed", "the menu lost the focus");
  await page.press("End", "End", 35);
  check(await page.evaluate("location.hash") === "#tick=1799", "the address does not follow End");
  check(await page.evaluate("document.getElementById('at').textContent") ===
        "tick 1799 (14.99 s)", "the last tick is not shown as tick 1799 (14.99 s)");
  await page.press("5", "Digit5", 53);
  check(await speed() === "4", `key 5 sets the speed to ${await speed()}, not 4`);
  const playing = () => page.evaluate("document.getElementById('play').textContent === 'pause'");
  // Space on the focused play button plays once, not twice (the button's own click).
  await page.press("Home", "Home", 36);
  await page.evaluate("document.getElementById('play').focus()");
  await page.press(" ", "Space", 32);
  check(await playing(), "Space on the focused play button does not play");
  await page.press(" ", "Space", 32);
  check(!(await playing()), "Space again does not pause");
  // A click on the picture plays, another pauses.
  const picture = JSON.parse(await page.evaluate(
      "JSON.stringify(document.getElementById('picture').getBoundingClientRect())"));
  await page.mouse(picture.left + picture.width / 2, picture.top + picture.height / 2, true);
  check(await playing(), "a click on the picture does not play");
  await page.mouse(picture.left + picture.width / 2, picture.top + picture.height / 2, true);
  check(!(await playing()), "a second click on the picture does not pause");

  // Played on the page's own clock, the animation frames' times, which the test gives it
  // in place of the browser's: at 4x half a second moves 240 ticks, at 1x 60, the tick
  // rate being 120 a second; played through, it stops on the last frame, and play there
  // starts again from the first.
  // The stand-in comes before the page's scripts, on a page opened anew, so that no frame
  // the browser asked for earlier comes in between.
  const { identifier } = await page.send("Page.addScriptToEvaluateOnNewDocument", {
    source: `window.framesDue = [];
      window.requestAnimationFrame = (callback) => framesDue.push(callback);
      window.runFrame = (time) => { for (const callback of framesDue.splice(0)) callback(time); };`,
  });
  await open(page, pageUrl("tolvek-sim"), 1366, 768);
  await page.send("Page.removeScriptToEvaluateOnNewDocument", { identifier });
  const playedIn = async (speedKey, digit, keyCode, milliseconds) => {
    await page.press("Home", "Home", 36);
    await page.press(speedKey, digit, keyCode);
    await page.press(" ", "Space", 32);
    await page.evaluate(`runFrame(1000), runFrame(${1000 + milliseconds})`);
    const tick = await shownTick(page);
    await page.press(" ", "Space", 32);
    await page.evaluate("runFrame(5000)");
    return tick;
  };
  const atOne = await playedIn("3", "Digit3", 51, 500);
  const atFour = await playedIn("5", "Digit5", 53, 500);
  check(atOne === 60 && atFour === 240,
        `half a second plays ${atOne} ticks at 1x and ${atFour} at 4x, not 60 and 240`);
  await page.press(" ", "Space", 32);
  await page.evaluate("runFrame(1000), runFrame(100000)");
  check(await shownTick(page) === 1799 && !(await playing()),
        `played through, it shows tick ${await shownTick(page)}, ` +
        `${(await playing()) ? "playing" : "paused"}, not tick 1799 paused`);
  await page.press(" ", "Space", 32);
  check(await shownTick(page) === 0 && (await playing()),
        `play on the last frame goes to tick ${await shownTick(page)}, not the first`);
  await page.evaluate("runFrame(1000), runFrame(1500)");
  check(await shownTick(page) === 240, `played again from the first frame, half a second at ` +
        `4x reaches tick ${await shownTick(page)}, not 240`);
  await page.press(" ", "Space", 32);
  await page.press("3", "Digit3", 51);

  // The ? button shows the keys and the colours, the close button hides them.
  const hidden = () => page.evaluate("document.getElementById('about').hidden");
  for (const [id, shown] of [["help", true], ["close-about", false]]) {
    const button = JSON.parse(await page.evaluate(
        `JSON.stringify(document.getElementById('${id}').getBoundingClientRect())`));
    await page.mouse(button.left + button.width / 2, button.top + button.height / 2, true);
    check(await hidden() !== shown, `a click on #${id} does not ${shown ? "show" : "hide"} ` +
                                    "the keys and the colours");
  }

  // A click halfway along the timeline goes to the middle of the session.
  const timeline = JSON.parse(await page.evaluate(
      "JSON.stringify(document.getElementById('timeline').getBoundingClientRect())"));
  await page.mouse(timeline.left + timeline.width / 2, timeline.top + 8, true);
  check(Math.abs(await shownTick(page) - 900) <= 2,
        `a click halfway along the timeline goes to tick ${await shownTick(page)}`);
  const labels = await page.evaluate(
      "[...document.querySelectorAll('#timeline text')].map((t) => t.textContent).join('|')");
  check(labels.startsWith("0 s|tick 0|") && labels.includes("|14 s|tick 1680"),
        `the timeline's marks are ${labels}`);
  // The pointer over the height plot at a quarter of its way reads the ball's height there.
  const area = JSON.parse(await page.evaluate(
      "JSON.stringify(document.getElementById('plot-height').getBoundingClientRect())"));
  await page.mouse(area.left + area.width / 4, area.top + area.height / 2);
  const reading = await page.evaluate(
      "document.querySelector('#plot-height').parentElement.querySelector('.readout').textContent");
  const readTick = Number(/^tick (\d+) /.exec(reading)?.[1]);
  const z = data.frames.ball[3 * data.frames.tick.indexOf(readTick) + 2];
  check(Math.abs(readTick - 1799 / 4) <= 2 && reading.endsWith(`ball height ${z.toFixed(1)} units`),
        `the height plot reads "${reading}" at a quarter of its way`);
  await page.mouse(area.left + area.width / 4, area.top + area.height / 2, true);
  check(await shownTick(page) === readTick,
        `a click on the plot goes to tick ${await shownTick(page)}, not the ${readTick} it reads`);

  // The readout stays within the plotting area, clear of the axes, wherever the pointer is:
  // the widest, the box's offset, in the narrow panels of a narrow window too.
  for (const [width, height] of [[1366, 768], [800, 1000]]) {
    await open(page, pageUrl("tolvek-sim"), width, height);
    for (const id of ["plot-height", "plot-offset"]) {
      const box = (selector) => page.evaluate(
          `JSON.stringify((${boxFunction})(document.querySelector("${selector}")))`).then(JSON.parse);
      const plot = await box(`#${id}`);
      const labels = JSON.parse(await page.evaluate(`JSON.stringify(
          [...document.getElementById("${id}").querySelectorAll("text")].map(${boxFunction}))`));
      for (const share of [0, 0.5, 0.995]) {
        await page.mouse(plot.left + share * plot.width, plot.top + plot.height / 2);
        const readout = await box(`#${id} + .readout`);
        const where = `at ${width} x ${height}, the ${id} readout at ${share} of its way`;
        check(inside(readout, plot), `${where} leaves the plot: ${JSON.stringify(readout)} ` +
                                     `in ${JSON.stringify(plot)}`);
        check(labels.every((label) => !overlap(readout, label)),
              `${where} covers an axis's label`);
      }
    }
  }

  // A sampled session says so.
  await open(page, pageUrl("sampled"), 1366, 768);
  check((await text(page, "sampling")).includes("one tick in 2"),
        `the sampled session says "${await text(page, "sampling")}"`);

  // Pictures of other sizes and shapes fit as well.
  for (const name of ["wide-canvas", "portrait-canvas"]) {
    for (const [width, height] of [[800, 1000], [1366, 768], [1920, 1080]]) {
      await open(page, pageUrl(name), width, height);
      await checkLayout(page, `${name} at ${width} x ${height}`);
      await screenshot(page, `${name}-${width}x${height}`);
    }
  }

  // Late in a long session a frame costs what one at its start does. Each call that draws
  // is counted, in the picture and in any layer, and so is each frame shown (the picture's
  // background, one a frame); at the top speed the calls per frame shown in the last two
  // minutes of a million ticks are those of the first frames, within 10 %.
  await open(page, pageUrl("long"), 1366, 768);
  await page.evaluate(`(() => {
    window.drawCalls = { calls: 0, frames: 0 };
    const counted = ["moveTo", "lineTo", "arc", "stroke", "fill", "fillRect", "clearRect",
                     "drawImage"];
    for (const type of [CanvasRenderingContext2D, OffscreenCanvasRenderingContext2D]) {
      for (const name of counted) {
        const call = type.prototype[name];
        type.prototype[name] = function (...args) {
          ++drawCalls.calls;
          if (type === CanvasRenderingContext2D && name === "fillRect") ++drawCalls.frames;
          return call.apply(this, args);
        };
      }
    }
  })()`);
  await page.press("6", "Digit6", 54);
  /// The drawing calls per frame shown over 24 frames played from where `keys` go.
  async function callsPerFrame(keys) {
    for (const [key, code, keyCode] of keys) await page.press(key, code, keyCode);
    await page.evaluate("drawCalls.calls = 0, drawCalls.frames = 0");
    await page.press(" ", "Space", 32);
    await page.waitFor("drawCalls.frames >= 24", 30);
    const counts = JSON.parse(await page.evaluate("JSON.stringify(drawCalls)"));
    await page.press(" ", "Space", 32);
    return counts.calls / counts.frames;
  }
  const early = await callsPerFrame([["Home", "Home", 36]]);
  const late = await callsPerFrame([["End", "End", 35],
                                     ...new Array(12).fill(["PageUp", "PageUp", 33])]);
  const lateTick = await shownTick(page);
  check(lateTick >= 1_000_000 - 120 * 120,
        `the late frames were played at tick ${lateTick}, not in the last two minutes`);
  check(Math.abs(late / early - 1) <= 0.1,
        `a frame late in a long session takes ${late.toFixed(1)} drawing calls, one at its ` +
        `start ${early.toFixed(1)}`);

  // Sessions that lack something say so in place of it.
  await open(page, pageUrl("no-ticks"), 1366, 768);
  check(await text(page, "no-picture") === "The session ran no ticks: there is nothing to play." &&
        await page.evaluate("document.getElementById('picture').hidden"),
        "a session without ticks shows no sentence in place of its picture");
  check(await page.evaluate("document.getElementById('play').disabled"),
        "a session without ticks can be played");
  check(await page.evaluate("document.querySelectorAll('.panel').length") === 0,
        "a session without ticks has plots");
  await screenshot(page, "no-ticks-1366x768");
  for (const [name, id, sentence] of [["no-ball", "plot-height", "no ball in this session"],
                                      ["no-box", "plot-offset", "the box was never on"]]) {
    await open(page, pageUrl(name), 1366, 768);
    await checkLayout(page, name);
    check((await page.evaluate(`document.getElementById('${id}').textContent`)).includes(sentence),
          `the ${name} session's ${id} does not say "${sentence}"`);
    await screenshot(page, `${name}-1366x768`);
  }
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
