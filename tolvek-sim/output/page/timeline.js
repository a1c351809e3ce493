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

/**
 * The marks of a timeline `width` pixels wide from tick `first` to tick `last`, at least
 * `spacing` pixels apart, at the round times of `steps` (as timeStep takes them): each
 * {tick, x, seconds}, seconds with the decimals the step needs ("2 s", "0.5 s", "0.05 s").
 */
export function timeMarks(first, last, width, spacing, rate, steps) {
  const span = last - first;
  if (span <= 0 || width <= 0) return [];
  const step = timeStep(span, Math.max(1, Math.floor(width / spacing)), steps);
  const decimals = step % rate === 0 ? 0 : step % (rate / 10) === 0 ? 1 : 2;
  const marks = [];
  for (let tick = Math.ceil(first / step) * step; tick <= last; tick += step) {
    marks.push({ tick, x: ((tick - first) / span) * width,
                 seconds: (tick / rate).toFixed(decimals) + " s" });
  }
  return marks;
}
