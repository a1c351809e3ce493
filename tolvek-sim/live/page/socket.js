// The live page's socket to its session: the token, the messages that come and how each is
// handled, and the connection's state.

function onMessage(event) {
  const message = JSON.parse(event.data);
  switch (message.type) {
    case "hello":
      scene = message.scene;
      room = message.room;
      clock = message.clock;
      placeCommand = message.placeCommand;
      $("place-box").title = placeCommand;
      buildSpeeds();
      settings = new Map(message.settings.map((s) => [s.name, s]));
      buildSettings();
      buildCommands(message.commands);
      logList.textContent = "";
      for (const event of message.log) logEvent(event);
      state = message.state;
      showState();
      showSetup();
      applySharedSetup();
      document.body.dataset.ready = "true";
      break;
    case "frame":
      // A frame can come before the hello, which holds what drawing it takes.
      if (clock === null) break;
      onFrame(message);
      showState();
      break;
    case "log":
      for (const event of message.events) logEvent(event);
      break;
    case "setting": {
      const s = settings.get(message.name);
      if (!s) break;
      s.value = message.value;
      controls.get(message.name).show(message.value);
      showSetup();
      break;
    }
    case "state":
      if (clock === null) break;
      state = message.state;
      showState();
      if (state.ended) {
        setConnection("closed", "The session has ended: tolvek-sim has stopped.");
        showEnded("the session has ended: lines no longer run");
      }
      break;
    case "completion":
      onCompletion(message);
      break;
    case "replay":
      onReplay(message);
      break;
    case "error":
      logEvent({ kind: "error", text: "page: error: " + message.message });
      break;
  }
}

function connect() {
  setConnection("connecting", "");
  let opened = false;
  socket = new WebSocket(`ws://${location.host}/socket`,
                         token ? ["tolvek", "token-" + token] : ["tolvek"]);
  socket.addEventListener("open", () => {
    opened = true;
    setConnection("open", "");
  });
  socket.addEventListener("message", onMessage);
  socket.addEventListener("close", (event) => {
    if (!opened) {
      showSharedSetupAlone();
      setConnection("refused", token
          ? "The session refused this page: its token (#token= in the address) is not the one " +
            "tolvek-sim printed. Open the address tolvek-sim printed."
          : "The session refused this page: the address has no token. Open the address " +
            "tolvek-sim printed, which ends in #token=…");
    } else if (event.reason) {
      // The session closed this page, saying why (it read too slowly): reloading opens it anew.
      setConnection("closed", "The session closed this page: " + event.reason +
                              ". Reload the page to open it again.");
    } else if (document.body.dataset.connection !== "closed") {
      setConnection("closed", "The connection to the session was lost: tolvek-sim has stopped.");
    }
    if (opened) {
      showEnded(event.reason ? "the session closed this page: reload it to run lines"
                             : "the session has ended: lines no longer run");
    }
  });
}
connect();
