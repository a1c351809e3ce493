// The replay page's words and marks for time (tolvek-sim/output/page/timeline.js): a tick
// and its time as the log writes them, and the timeline's marks at round times.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  lengthText, secondsText, tickText, timeMarks, timeStep,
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

test("the timeline's marks lie at round times, far enough apart, labelled in seconds", () => {
  // The demo: 1800 ticks on 800 pixels, marks 80 apart at most 10 gaps: every 2 s.
  const marks = timeMarks(0, 1799, 800, 80, 120, steps);
  assert.deepEqual(marks.map((m) => m.tick), [0, 240, 480, 720, 960, 1200, 1440, 1680]);
  assert.deepEqual(marks.map((m) => m.seconds).slice(0, 3), ["0 s", "2 s", "4 s"]);
  assert.equal(marks[1].x, (240 / 1799) * 800);
  // A sampled session that starts later: the first mark at the first round time after it.
  const later = timeMarks(100, 700, 600, 100, 120, steps);
  assert.deepEqual(later.map((m) => [m.tick, m.seconds]),
                   [[120, "1 s"], [240, "2 s"], [360, "3 s"], [480, "4 s"], [600, "5 s"]]);
  assert.deepEqual(timeMarks(0, 60, 600, 100, 120, steps).map((m) => m.seconds),
                   ["0.0 s", "0.1 s", "0.2 s", "0.3 s", "0.4 s", "0.5 s"]);
  assert.deepEqual(timeMarks(0, 10, 600, 100, 120, steps).map((m) => m.seconds),
                   ["0.00 s", "0.02 s", "0.03 s", "0.05 s", "0.07 s", "0.08 s"]);
  assert.deepEqual(timeMarks(5, 5, 600, 100, 120, steps), [], "a single tick");
  assert.deepEqual(timeMarks(0, 100, 0, 100, 120, steps), [], "no room");
});
