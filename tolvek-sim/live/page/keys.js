// The live page's keys, as on the replay page: wherever the focus is, but in a text field.

/** Whether typing in `element` gives text, so that its keys are its own. */
function isTextField(element) {
  if (element.isContentEditable || element.tagName === "TEXTAREA") return true;
  return element.tagName === "INPUT" && !["button", "checkbox", "radio", "range", "submit",
                                          "reset", "color", "file", "image"].includes(element.type);
}
const ignoredKey = (event) =>
  event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target);
function keyCommand(event) {
  if (event.key === " ") return togglePause;
  if (event.key === ".") return step;
  const n = /^[1-9]$/.test(event.key) ? Number(event.key) : 0;
  const speed = $("speed");
  if (n < 1 || n > speed.options.length) return null;
  return () => runLine("sim_speed " + speed.options[n - 1].value);
}
document.addEventListener("keydown", (event) => {
  if (ignoredKey(event) || !state || state.ended) return;
  const command = keyCommand(event);
  if (!command) return;
  event.preventDefault();
  if (!event.repeat) command();
}, true);
// Some browsers take Space's release on a focused button as a click, its press prevented
// or not.
document.addEventListener("keyup", (event) => {
  if (event.key === " " && !ignoredKey(event)) event.preventDefault();
}, true);
