// The live page's log and its console line: the session's events as they come, each shown
// as the line the log shows of it in the style of its kind, a line's history (up and down)
// and Tab's completion from the session.

/** The style of each kind of event the log shows in one of its own. */
const kEventStyles = { error: "error", line: "typed", bounce: "bounce", bounces: "bounce" };

/** Shows `event` ({kind, text, ...its fields}, as the session sends it) in the log. News of
 * the box clears the bounces' rings, which belong to the box where it stood; news of where
 * the box is drawn while it moves (a drag's burst) replaces the line of the news before. */
function logEvent(event) {
  const news = event.kind === "box" ? event.change : null;
  if (news !== null && news !== "nothing") clearPast();
  const last = logList.lastElementChild;
  if (news === "drawn" && last && last.dataset.moving === "true") {
    last.textContent = event.text;
    last.dataset.moving = String(event.moving);
    return;
  }
  const item = document.createElement("li");
  item.textContent = event.text;
  item.dataset.kind = event.kind;
  if (news === "drawn") item.dataset.moving = String(event.moving);
  if (kEventStyles[event.kind]) item.className = kEventStyles[event.kind];
  const atEnd = logList.scrollTop + logList.clientHeight >= logList.scrollHeight - 4;
  logList.appendChild(item);
  while (logList.childElementCount > kLogLines) logList.firstElementChild.remove();
  if (atEnd) logList.scrollTop = logList.scrollHeight;
}

const lineHistory = JSON.parse(sessionStorage.getItem("tolvek-live-history") || "[]");
let lineHistoryAt = lineHistory.length;
$("line-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const text = lineInput.value;
  if (text.trim() === "") return;
  runLine(text);
  if (lineHistory[lineHistory.length - 1] !== text) lineHistory.push(text);
  while (lineHistory.length > 200) lineHistory.shift();
  sessionStorage.setItem("tolvek-live-history", JSON.stringify(lineHistory));
  lineHistoryAt = lineHistory.length;
  lineInput.value = "";
  $("choices").textContent = "";
});
lineInput.addEventListener("keydown", (event) => {
  if (event.key === "Tab") {
    event.preventDefault();
    send({ type: "complete", text: lineInput.value.slice(0, lineInput.selectionStart) });
  } else if (event.key === "ArrowUp" && lineHistoryAt > 0) {
    event.preventDefault();
    lineInput.value = lineHistory[--lineHistoryAt];
  } else if (event.key === "ArrowDown" && lineHistoryAt < lineHistory.length) {
    event.preventDefault();
    ++lineHistoryAt;
    lineInput.value = lineHistoryAt < lineHistory.length ? lineHistory[lineHistoryAt] : "";
  }
});

function onCompletion(message) {
  const typed = lineInput.value.slice(0, lineInput.selectionStart);
  if (typed !== message.line) return;
  const rest = lineInput.value.slice(lineInput.selectionStart);
  const before = typed.slice(0, message.start) + message.replacement;
  lineInput.value = before + rest;
  lineInput.setSelectionRange(before.length, before.length);
  $("choices").textContent = message.choices.join("  ");
}
