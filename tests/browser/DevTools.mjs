// A small client of Chromium's DevTools protocol over --remote-debugging-pipe: the browser
// reads commands from its file descriptor 3 and writes replies and events to 4, each a JSON
// text ended by a NUL byte. Needs nothing beyond Node itself.
import { spawn } from "node:child_process";

export class Browser {
  /// Starts `executable` headless with a profile of its own in `profile`.
  static start(executable, profile, extraArguments = []) {
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--hide-scrollbars", "--force-device-scale-factor=1", "--disable-dev-shm-usage",
      "--remote-debugging-pipe",
      `--user-data-dir=${profile}`, ...extraArguments, "about:blank",
    ];
    const child = spawn(executable, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    return new Browser(child);
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = "";
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    child.stderr.on("data", (chunk) => { this.stderr += chunk; });
    let buffered = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        this.receive(JSON.parse(buffered.subarray(0, end).toString("utf8")));
        buffered = buffered.subarray(end + 1);
      }
    });
    child.on("exit", () => {
      for (const { reject } of this.waiting.values()) reject(new Error("the browser exited"));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!call) return;
      if (message.error) {
        call.reject(new Error(`${call.method}: ${message.error.message}`));
      } else {
        call.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  /// Sends a command, to the page of `sessionId` when given; resolves with its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  /// Calls `listener` with every event.
  onEvent(listener) { this.listeners.push(listener); }

  /// Opens a new page and returns its session.
  async openPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), this.exited]);
    } catch {
      // It may be gone already.
    }
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    await this.exited;
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  /// The value of a JavaScript expression in the page.
  async evaluate(expression) {
    const reply = await this.send("Runtime.evaluate", { expression, returnByValue: true });
    if (reply.exceptionDetails) {
      throw new Error(`${expression}: ${reply.exceptionDetails.text}`);
    }
    return reply.result.value;
  }

  /// Waits until `expression` is true in the page, failing after `seconds`.
  async waitFor(expression, seconds) {
    const until = Date.now() + seconds * 1000;
    while (!(await this.evaluate(expression))) {
      if (Date.now() > until) throw new Error(`waited ${seconds} s for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  /// Presses and releases a key such as "ArrowRight", with `modifiers` held (the
  /// protocol's bits: 8 is Shift).
  async press(key, code, keyCode, modifiers = 0) {
    for (const type of ["rawKeyDown", "keyUp"]) {
      await this.send("Input.dispatchKeyEvent", {
        type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers,
      });
    }
  }

  /// Moves the mouse to (x, y) in the page's CSS pixels, and clicks there when `click`.
  async mouse(x, y, click = false) {
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    if (!click) return;
    for (const type of ["mousePressed", "mouseReleased"]) {
      await this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
    }
  }

  /// Closes the page.
  async close() { await this.send("Page.close"); }

  /// A PNG of what the page shows.
  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}
