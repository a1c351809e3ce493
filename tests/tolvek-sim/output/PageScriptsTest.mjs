// Every script of the replay page (tolvek-sim/output/page/*.js) and of the live page
// (tolvek-sim/live/page/*.js) parses as a module (node --check), and none holds what would
// end the inline script that its page puts it in.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const sources = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../../tolvek-sim");
const folders = [path.join(sources, "output/page"), path.join(sources, "live/page")];
const scripts = folders.flatMap((folder) => fs.readdirSync(folder)
  .filter((name) => name.endsWith(".js")).map((name) => path.join(folder, name)));
const names = scripts.map((file) => path.relative(sources, file));

test("the pages have their scripts", () => {
  for (const name of ["output/page/viewer.js", "output/page/timeline.js", "output/page/page.js",
                      "live/page/state.js", "live/page/socket.js"]) {
    assert.ok(names.includes(name), `${name} is not among ${names}`);
  }
});

for (const [i, file] of scripts.entries()) {
  test(`${names[i]} parses`, () => {
    execFileSync(process.execPath, ["--check", file], { stdio: ["ignore", "ignore", "pipe"] });
  });
  test(`${names[i]} holds no end of a script element`, () => {
    assert.doesNotMatch(fs.readFileSync(file, "utf8"), /<\/script/i);
  });
}
