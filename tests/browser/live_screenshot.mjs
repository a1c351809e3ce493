// The README's screenshot of the live page, docs/live.png: a session served on a port of
// its own, a moving box at the car and a ball thrown at it from the page, taken by headless
// Chromium at 1366x768. The session and the browser end with the script.
//
//   node live_screenshot.mjs TOLVEK_SIM WORK_FOLDER CHROMIUM OUTPUT.png
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { Browser } from "./DevTools.mjs";

const [simulator, work, chromium, output] = process.argv.slice(2);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const session = spawn(simulator, ["--serve", "--port", "0"], { cwd: work, stdio: ["ignore", "pipe", "inherit"] });
let printed = "";
session.stdout.on("data", (chunk) => { printed += chunk; });
let browser = null;
try {
  for (const until = Date.now() + 30000; !/open http:\/\/\S+/.test(printed);) {
    if (Date.now() > until) throw new Error(`the session printed no address: ${printed}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const address = printed.match(/open (http:\/\/\S+)/)[1];
  browser = Browser.start(chromium, path.join(work, "profile"),
                          process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []);
  const page = await browser.openPage();
  await page.send("Emulation.setDeviceMetricsOverride",
                  { width: 1366, height: 768, deviceScaleFactor: 1, mobile: false });
  await page.send("Page.navigate", { url: address });
  await page.waitFor("document.body?.dataset.ready === 'true' && !!window.tolvekLive?.frame()", 30);
  for (const line of ["tolvek_place", "tolvek_moving 1", "tolvek_x_speed 3",
                      "tolvek_x_moving_distance 400", "tolvek_x_size 1400",
                      "sim_ball -2400 300 94 1900 -100 950"]) {
    await page.evaluate(`document.querySelector('#line').value = ${JSON.stringify(line)};
      document.querySelector('#line-form').requestSubmit()`);
  }
  // The picture a little after the first bounce, 18 ticks (0.15 s) on.
  const bounced = "/tick (\\d+) [^:]*: ball bounced off/.exec(document.getElementById('log')?.innerText ?? '')";
  await page.waitFor(`!!${bounced}`, 30);
  const bounceTick = Number(await page.evaluate(`${bounced}[1]`));
  await page.waitFor(`tolvekLive.frame().tick >= ${bounceTick + 18}`, 30);
  fs.writeFileSync(output, await page.screenshot());
} finally {
  if (browser) await browser.close();
  session.kill("SIGKILL");
}
