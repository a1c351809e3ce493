// The words and marks for a session's time, as the rest of tolvek-sim writes them: ticks
// count from 0 as the trace stamps them, and tick N starts N / rate seconds into the
// session (rate, the ticks a second, comes with the page's data). Pure functions; the
// page holds this file after viewer.js in one inline module.

/** "2.50 s": the time at the start of tick `tick`, to the hundredth, as the log writes it. */
export function secondsText(tick, rate) {
  return (tick / rate).toFixed(2) + " s";
}

/** "tick 300 (2.50 s)". */
export function tickText(tick, rate) {
  return `tick ${tick} (${secondsText(tick, rate)})`;
}

/** "1800 ticks (15.00 s)": a session's length, as its summary line gives it. */
export function lengthText(ticks, rate) {
  return `${ticks} ${ticks === 1 ? "tick" : "ticks"} (${secondsText(ticks, rate)})`;
}

/**
 * The least of the round times `steps` (rising, in ticks: the page data's timeSteps, at
 * which tolvek-sim's plots mark time) that spans `span` ticks in at most `most` gaps, or
 * the last doubled as often as needed.
 */
export function timeStep(span, most, steps) {
  for (const step of steps) if (span <= step * most) return step;
  let step = steps[steps.length - 1];
  while (span > step * most) step *= 2;
  return step;
}

/** The round time after `step` of `steps` (as timeStep takes them), or it doubled. */
function nextStep(step, steps) {
  return steps.find((s) => s > step) ?? 2 * step;
}

/**
 * The marks of an axis `width` pixels wide from tick `first` to tick `last`, at the least
 * round time of `steps` (as timeStep takes them) at which the labels stand apart: each
 * label, `widthOf(seconds, tick)` pixels wide, is centred on its mark but kept within the
 * axis, and the next starts at least `gap` pixels after it ends. Each mark is {tick, x,
 * seconds, left, width}: seconds with the decimals the step needs ("2 s", "0.5 s",
 * "0.05 s"), its label from `left` for `width` pixels. None when the axis spans no time or
 * no pixels.
 */
export function fittedTimeMarks(first, last, width, rate, steps, widthOf, gap) {
  const span = last - first;
  if (span <= 0 || width <= 0) return [];
  // None finer than marks `gap` apart, which no label could stand between.
  let step = timeStep(span, Math.max(1, Math.floor(width / Math.max(1, gap))), steps);
  for (;; step = nextStep(step, steps)) {
    const decimals = step % rate === 0 ? 0 : step % (rate / 10) === 0 ? 1 : 2;
    const marks = [];
    for (let tick = Math.ceil(first / step) * step; tick <= last; tick += step) {
      const seconds = (tick / rate).toFixed(decimals) + " s";
      const x = ((tick - first) / span) * width;
      const labelWidth = widthOf(seconds, tick);
      const left = Math.max(0, Math.min(width - labelWidth, x - labelWidth / 2));
      marks.push({ tick, x, seconds, left, width: labelWidth });
    }
    if (marks.every((m, k) => k === 0 || m.left >= marks[k - 1].left + marks[k - 1].width + gap)) {
      return marks;
    }
  }
}
