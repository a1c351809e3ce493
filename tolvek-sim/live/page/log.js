// The live page's log and its console line: the session's lines as they come, a line's
// history (up and down) and Tab's completion from the session.

/** News of where the box is drawn: a burst of it, from one drag, shows as its latest line. */
const boxNews = /^tick \d+ \([^)]*\): the box is drawn /;

function logLine(text) {
  if (/^tolvek_place: /.test(text)) clearPast();
  const last = logList.lastElementChild;
  if (boxNews.test(text) && last && boxNews.test(last.textContent)) {
    last.textContent = text;
    return;
  }
  const item = document.createElement("li");
  item.textContent = text;
  if (/(^|: )error: /.test(text)) item.className = "error";
  else if (text.startsWith("> ") || text.startsWith("page> ")) item.className = "typed";
  else if (/velocity|bounce/.test(text)) item.className = "bounce";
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
