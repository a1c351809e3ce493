// The live page's download of the replay page of the session so far.

$("download").addEventListener("click", () => send({ type: "replay" }));
// The session serves the replay at an address of its own, with a fresh token in it, which
// the browser downloads whole whatever its length.
function onReplay(message) {
  const link = document.createElement("a");
  link.href = message.url;
  link.download = "tolvek-live-replay.html";
  document.body.appendChild(link);
  link.click();
  link.remove();
}
