// The live page's state of the session: its tick, speed and pages, pause and step, and the
// page when the session has ended.

/** Once the session has ended, or closed the page, nothing on the page runs: its console line
 * says so with `note`. */
function showEnded(note) {
  lineInput.disabled = true;
  lineInput.value = "";
  lineInput.placeholder = note;
  for (const control of document.querySelectorAll(
           "header button, #controls button, #controls select, #controls input, " +
           "#settings input, #settings button, #world-settings input, #world-settings button, " +
           "#commands button")) {
    control.disabled = true;
  }
}

function showState() {
  if (!state) return;
  $("tick").textContent = frame ? frame.tick : state.tick;
  const tick = frame ? frame.tick : state.tick;
  $("time").textContent = `(${(tick / 120).toFixed(2)} s)`;
  $("rate").textContent = state.paused || state.ended ? "" :
                          `${Math.round(state.ticksPerSecond)} ticks/s`;
  $("run-state").textContent = state.ended ? "ended" :
    state.ticksLeft > 0 ? `sim_tick: ${state.ticksLeft} ticks to go` :
    state.paused ? "paused" : `running at ${state.speed}×`;
  $("stop-ticks").hidden = !(state.ticksLeft > 0);
  $("pages").textContent = state.pages > 1 ? `${state.pages} pages watch` : "";
  $("behind").hidden = !state.behind;
  $("pause").textContent = state.paused ? "resume" : "pause";
  $("step").disabled = !state.paused || state.ended;
  $("speed").value = String(state.speed);
  document.body.dataset.paused = state.paused;
}

const togglePause = () => runLine(state && state.paused ? "sim_resume" : "sim_pause");
const step = () => { if (state && state.paused) runLine("sim_tick 1"); };
$("pause").addEventListener("click", togglePause);
$("step").addEventListener("click", step);
$("stop-ticks").addEventListener("click", () => runLine("sim_stop"));
$("speed").addEventListener("change", () => runLine("sim_speed " + $("speed").value));
$("reset-camera").addEventListener("click", resetCamera);
$("clear-past").addEventListener("click", () => { clearPast(); resetPath(); });
$("place-box").addEventListener("click", () => runLine(kPlaceLine));
