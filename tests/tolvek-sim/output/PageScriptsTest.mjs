// Every script of the replay page (tolvek-sim/output/page/*.js) parses as a module (node
// --check), and none holds what would end the inline script that the page puts it in.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)),
                         "../../../tolvek-sim/output/page");
const scripts = fs.readdirSync(folder).filter((name) => name.endsWith(".js"));

test("the page has its scripts", () => {
  assert.ok(scripts.includes("viewer.js") && scripts.includes("page.js"), String(scripts));
});

for (const name of scripts) {
  test(`${name} parses`, () => {
    execFileSync(process.execPath, ["--check", path.join(folder, name)],
                 { stdio: ["ignore", "ignore", "pipe"] });
  });
  test(`${name} holds no end of a script element`, () => {
    assert.doesNotMatch(fs.readFileSync(path.join(folder, name), "utf8"), /<\/script/i);
  });
}
