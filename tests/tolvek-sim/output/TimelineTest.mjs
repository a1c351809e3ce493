// The replay page's words and marks for time (tolvek-sim/output/page/timeline.js): a tick
// and its time as the log writes them, and the marks of a time axis at round times, as
// close as their labels let them.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  fittedTimeMarks, lengthText, secondsText, tickText, timeStep,
} from "../../../tolvek-sim/output/page/timeline.js";

// As the page's data has them (kRoundTimes in tolvek-sim/output/PlotAxes.h).
const steps = [1, 2, 5, 6, 12, 24, 60, 120, 240, 600, 1200, 1800, 3600, 7200, 14400, 36000,
               72000, 108000, 216000, 432000];

test("a tick is counted from 0 and its time is where it starts, as the log has it", () => {
  assert.equal(tickText(147, 120), "tick 147 (1.23 s)");
  assert.equal(tickText(1799, 120), "tick 1799 (14.99 s)", "the last of 1800 ticks");
  assert.equal(tickText(0, 120), "tick 0 (0.00 s)");
  assert.equal(secondsText(1, 120), "0.01 s");
  assert.equal(lengthText(1800, 120), "1800 ticks (15.00 s)", "as the summary has it");
  assert.equal(lengthText(1, 120), "1 tick (0.01 s)");
});

test("time is marked at the least round time that fits", () => {
  const cases = [[6, 6, 1], [7, 6, 2], [31, 6, 6], [1800, 6, 600], [3601, 6, 1200],
                 [432000 * 6 + 1, 6, 864000]];
  for (const [span, most, step] of cases) {
    assert.equal(timeStep(span, most, steps), step, `${span} in ${most}`);
  }
});

test("marks lie at round times, labelled in seconds, as close as their labels stand apart", () => {
  // Labels 7 pixels a character, 12 pixels apart at least.
  const widthOf = (seconds) => 7 * seconds.length;
  const marks = (first, last, width) =>
    fittedTimeMarks(first, last, width, 120, steps, widthOf, 12);
  // The demo: 1800 ticks on 800 pixels. Half seconds (27 pixels apart) leave no room for
  // "0.5 s" (35 pixels); at whole seconds "10 s" (28) fits in 53.
  const demo = marks(0, 1799, 800);
  assert.deepEqual(demo.map((m) => m.tick), Array.from({ length: 15 }, (_, k) => 120 * k));
  assert.deepEqual(demo.map((m) => m.seconds).slice(0, 3), ["0 s", "1 s", "2 s"]);
  assert.equal(demo[1].x, (120 / 1799) * 800);
  assert.equal(demo[1].left, demo[1].x - 10.5, "centred on its mark");
  // Three seconds on 500 pixels: "0.5 s" every 83 pixels fits, the first label kept at the
  // axis's start.
  const short = marks(0, 359, 500);
  assert.deepEqual(short.map((m) => m.seconds), ["0.0 s", "0.5 s", "1.0 s", "1.5 s", "2.0 s",
                                                 "2.5 s"]);
  assert.deepEqual([short[0].left, short[0].width], [0, 35]);
  // On 150 pixels, half seconds 42 apart: centred, "0.5 s" would clear "0.0 s" by 7, but the
  // first is kept within the axis, so whole seconds.
  assert.deepEqual(marks(0, 359, 150).map((m) => m.seconds), ["0 s", "1 s", "2 s"]);
  // A label at the end is kept within the axis too: 0.8 s of 100 ticks on 300 pixels.
  const end = marks(0, 99, 300).at(-1);
  assert.equal(end.seconds, "0.8 s");
  assert.ok(end.left + end.width <= 300 && end.left < end.x - end.width / 2, `${end.left}`);
  // A sampled session that starts later: the first mark at the first round time after it.
  assert.deepEqual(marks(100, 700, 300).map((m) => [m.tick, m.seconds]),
                   [[120, "1 s"], [240, "2 s"], [360, "3 s"], [480, "4 s"], [600, "5 s"]]);
  assert.deepEqual(marks(0, 10, 600).map((m) => m.seconds),
                   ["0.00 s", "0.02 s", "0.03 s", "0.05 s", "0.07 s", "0.08 s"]);
  // A million ticks every ten minutes; ten million on 100 pixels past the last round time,
  // at its doubles.
  assert.deepEqual(marks(0, 999999, 1000).map((m) => m.seconds).slice(0, 3),
                   ["0 s", "600 s", "1200 s"]);
  assert.deepEqual(marks(0, 9999999, 100).map((m) => m.tick), [0, 432000 * 16]);
  // The widths come from the labels given, the tick with the seconds.
  const ticks = fittedTimeMarks(0, 1799, 800, 120, steps, (s, tick) => 7 * `tick ${tick}`.length,
                                12);
  assert.deepEqual(ticks.map((m) => m.tick).slice(0, 3), [0, 240, 480]);
  assert.deepEqual(marks(5, 5, 600), [], "a single tick");
  assert.deepEqual(marks(0, 100, 0), [], "no room");
  assert.deepEqual(marks(0, 100, 20).map((m) => m.seconds), ["0 s"], "room for one");
});
