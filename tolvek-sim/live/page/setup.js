// The live page's setup for the game, the settings that differ from their defaults as
// console lines, and the address that shares them.

/** The console lines of the plug-in's settings that differ from their defaults: `saved`
 * those a settings file keeps, then for the console each time the command that places the
 * box anew at the car (placeCommand, as the hello names it), and the settings no file keeps.
 * A setting that shifts the box from where it is comes after the placement, so that the
 * lines give the same box however often they run. */
function setupLines() {
  const saved = [];
  const typed = [];
  for (const s of settings.values()) {
    if (s.simulator) continue;
    const same = s.numeric ? Number(s.value) === Number(s.default) : s.value === s.default;
    if (!same) (s.saved ? saved : typed).push(settingLine(s.name, s.value));
  }
  return { saved, typed: [placeCommand, ...typed] };
}

function showSetup() {
  const { saved, typed } = setupLines();
  $("setup-saved").value = saved.join("\n");
  $("setup-console").value = typed.join("\n");
  const lines = [...saved, ...typed];
  $("setup-address").value = location.origin + location.pathname +
      (lines.length > 1 ? "#setup=" + encodeURIComponent(lines.join("\n")) : "");
}

async function copyText(text, told) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without the clipboard's permission the text is put in a field and copied from it.
    const area = document.createElement("textarea");
    area.value = text;
    document.body.appendChild(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
  $("copied").textContent = told;
  setTimeout(() => { $("copied").textContent = ""; }, 2000);
}
$("copy-setup").addEventListener("click", () => {
  const { saved, typed } = setupLines();
  copyText([...saved, ...typed].join("\n"), "copied");
});
$("copy-address").addEventListener("click",
                                   () => copyText($("setup-address").value, "address copied"));

/** Runs the lines of a shared setup that set a setting of the plug-in or place the box, in
 * their order, and nothing else. */
function applySharedSetup() {
  if (setupApplied || !sharedSetup) return;
  setupApplied = true;
  for (const line of sharedSetup.split("\n")) {
    const name = line.trim().split(/\s+/)[0];
    if (name === placeCommand || (settings.has(name) && !settings.get(name).simulator)) {
      runLine(line.trim());
    }
  }
}

/** A shared setup opened without a token: its lines, and how to open it in a session. */
function showSharedSetupAlone() {
  if (!sharedSetup) return;
  $("shared-setup").hidden = false;
  $("shared-fragment").textContent = "&" + location.hash.slice(1);
  $("shared-lines").textContent = sharedSetup;
}
