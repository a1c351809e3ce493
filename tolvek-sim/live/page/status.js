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
           "#settings input, #settings select, #settings button, #world-settings input, " +
           "#world-settings select, #world-settings button, #commands button")) {
    control.disabled = true;
  }
}

/** The speed menu, from the slowest to the fastest speed the clock takes, each twice the one
 * before, with the digits from 1 choosing them in order. */
function buildSpeeds() {
  const fractions = { 2: "\u00bd", 4: "\u00bc", 8: "\u215b" };
  const menu = $("speed");
  menu.textContent = "";
  for (let speed = clock.slowest; speed <= clock.fastest; speed *= 2) {
    const option = document.createElement("option");
    option.value = String(speed);
    option.textContent = (speed < 1 ? fractions[1 / speed] ?? `1/${1 / speed}` : speed) + "\u00d7";
    menu.appendChild(option);
  }
  menu.parentElement.title = `sim_speed; keys 1 to ${menu.options.length}`;
}

function showState() {
  if (!state) return;
  $("tick").textContent = frame ? frame.tick : state.tick;
  const tick = frame ? frame.tick : state.tick;
  $("time").textContent = `(${(tick / clock.ticksPerSecond).toFixed(2)} s)`;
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
$("place-box").addEventListener("click", () => runLine(placeCommand));
