// The live page's controls, made from the session's registrations: for each setting the
// control its hello names (a switch, a menu of its words, a slider or a text field, by the
// rule the console's Tab completes by), and a button for each command.

/** A value as a console line gives it: numbers as they are, text in double quotes. */
function settingLine(name, value) {
  const s = settings.get(name);
  return s && !s.numeric ? `${name} "${value}"` : `${name} ${value}`;
}

const controls = new Map();  // name -> {show(value)}
let held = null;  // the control a person holds: the session's values wait till they let go

/** A switch for a setting from 0 to 1: its control in `row`, named by `label`. */
function makeSwitch(s, label, row) {
  const input = document.createElement("input");
  input.type = "checkbox";
  input.id = "setting-" + s.name;
  label.htmlFor = input.id;
  input.addEventListener("change", () => runLine(settingLine(s.name, input.checked ? 1 : 0)));
  row.appendChild(input);
  return { show: (v) => { input.checked = Number(v) >= 0.5; } };
}

/** A menu of the words a setting takes. */
function makeChoice(s, label, row) {
  const menu = document.createElement("select");
  menu.id = "setting-" + s.name;
  label.htmlFor = menu.id;
  for (const choice of s.choices) {
    const option = document.createElement("option");
    option.value = option.textContent = choice;
    menu.appendChild(option);
  }
  menu.addEventListener("change", () => runLine(settingLine(s.name, menu.value)));
  row.appendChild(menu);
  return { show: (v) => { menu.value = v; } };
}

/**
 * The keys of a slider: the arrows step by a hundredth of the range, a tenth with Shift; Page
 * Up and Down by a tenth. A key held down sets it quietly; its release logs the line.
 */
function stepByKeys(s, input) {
  input.addEventListener("keydown", (event) => {
    const steps = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1,
                    PageUp: 10, PageDown: -10 }[event.key];
    if (!steps || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    const unit = Number(input.step) === 1 ? Math.max(1, Math.round((s.max - s.min) / 100))
                                          : (s.max - s.min) / 100;
    const by = steps * unit * (event.shiftKey && Math.abs(steps) === 1 ? 10 : 1);
    const value = Math.min(s.max, Math.max(s.min, Number(input.value) + by));
    input.value = Number(input.step) === 1 ? Math.round(value) : value.toFixed(2);
    input.dispatchEvent(new Event("input"));
  });
  input.addEventListener("keyup", (event) => {
    if (held !== s.name || !/^(Arrow|Page)/.test(event.key)) return;
    input.dispatchEvent(new Event("change"));
  });
}

/** A slider over a setting's range, with its value beside it. */
function makeSlider(s, label, row) {
  const output = document.createElement("output");
  const input = document.createElement("input");
  input.type = "range";
  input.id = "setting-" + s.name;
  label.htmlFor = input.id;
  input.min = s.min;
  input.max = s.max;
  input.step = s.max - s.min <= 10 ? 0.01 : 1;
  let last = 0;
  let timer = null;
  const sendQuiet = () => {
    timer = null;
    last = performance.now();
    runQuietLine(settingLine(s.name, input.value));
  };
  // A drag sets the setting as it goes, quietly, at most once each kCameraEvery; its
  // release runs the line the log shows, with the value let go at.
  input.addEventListener("input", () => {
    held = s.name;
    output.textContent = input.value;
    if (timer) return;
    const wait = Math.max(0, kCameraEvery - (performance.now() - last));
    timer = setTimeout(sendQuiet, wait);
  });
  input.addEventListener("change", () => {
    held = null;
    if (timer) clearTimeout(timer);
    timer = null;
    runLine(settingLine(s.name, input.value));
  });
  stepByKeys(s, input);
  row.appendChild(output);
  row.appendChild(input);
  return {
    show: (v) => {
      output.textContent = v;
      if (held !== s.name) input.value = v;
    },
  };
}

/** A text field, whose value the session's stays off while a person types in it. */
function makeTextField(s, label, row) {
  const input = document.createElement("input");
  input.type = "text";
  input.id = "setting-" + s.name;
  label.htmlFor = input.id;
  input.spellcheck = false;
  input.addEventListener("change", () => runLine(settingLine(s.name, input.value)));
  input.addEventListener("focus", () => { held = s.name; });
  input.addEventListener("blur", () => { held = null; });
  row.appendChild(input);
  return { show: (v) => { if (held !== s.name) input.value = v; } };
}

/** The control that the hello names for each setting; a text field for any other. */
const controlMakers = { switch: makeSwitch, choice: makeChoice, slider: makeSlider };

/** The button that sets `s` back to its default. */
function resetButton(s) {
  const reset = document.createElement("button");
  reset.className = "reset";
  reset.id = "reset-" + s.name;
  reset.textContent = "\u21ba";
  reset.title = `back to the default, ${s.numeric ? s.default : `"${s.default}"`}`;
  reset.setAttribute("aria-label", `reset ${s.name} to its default`);
  reset.addEventListener("click", () => runLine(settingLine(s.name, s.default)));
  return reset;
}

function buildSettings() {
  $("settings").textContent = "";
  $("world-settings").textContent = "";
  controls.clear();
  for (const s of settings.values()) {
    const box = $(s.simulator ? "world-settings" : "settings");
    const row = document.createElement("div");
    row.className = "setting";
    row.title = s.description + (s.numeric ? ` (${s.min} to ${s.max}, default ${s.default})` :
                                             ` (default "${s.default}")`);
    const label = document.createElement("label");
    label.className = "name";
    label.textContent = s.name;
    row.appendChild(label);
    const make = Object.hasOwn(controlMakers, s.control) ? controlMakers[s.control] : makeTextField;
    controls.set(s.name, make(s, label, row));
    row.appendChild(resetButton(s));
    box.appendChild(row);
    controls.get(s.name).show(s.value);
  }
}

function buildCommands(commands) {
  const box = $("commands");
  box.textContent = "";
  for (const c of commands) {
    const button = document.createElement("button");
    button.textContent = c.name;
    button.title = c.description;
    button.addEventListener("click", () => runLine(c.name));
    box.appendChild(button);
  }
}
