// The live page's state and its way to the session. The page is a session of tolvek-sim
// --serve as it runs; it holds its scripts in one inline module, the replay page's viewer.js
// first and then, in this order, state.js, log.js, controls.js, setup.js, status.js,
// keys.js, download.js, frames.js, pointer.js and socket.js (live/LivePage.cpp), so each uses
// the viewer's functions (drawFrame, viewOf, pixelOf, worldPoint) and what those before it
// declare by name. It holds no data of the session: it opens the session's socket with the
// token of its address's fragment (#token=DIGITS, sent in the Sec-WebSocket-Protocol header,
// never in a request line) and draws what the session sends. Everything it does goes to the
// session as a console line: logged, but for the page's own view (the camera, sent as a
// camera message of sim_camera's words) and a slider as it is dragged (quiet lines, each a
// setting and its value alone), and a slider logs one line when it is let go.

const $ = (id) => document.getElementById(id);
const picture = $("picture");
const ctx = picture.getContext("2d");
const logList = $("log");
const lineInput = $("line");

/** The fragment's parameters: token and setup. */
const fragment = new URLSearchParams(location.hash.slice(1));
const token = fragment.get("token") || "";
const sharedSetup = fragment.get("setup");

/** The most lines the log keeps, and the most points of the ball's path drawn. */
const kLogLines = 2000;
const kPathPoints = 2400;
/** How far back the ball's trail reaches, in seconds of the game. */
const kTrailSeconds = 4;
/** The time between the quiet lines a drag sends, in milliseconds. */
const kCameraEvery = 100;
/** The camera the session starts with: it sees a 1000-unit box on a car at the origin. */
const kStartEye = [-2600, -1900, 1500];
const kStartTarget = [0, 0, 450];

let scene = null;
let room = null;
/** The plug-in's command that places the box at the car, as the hello names it. */
let placeCommand = null;
// The session's clock as its hello tells it: {ticksPerSecond, slowest, fastest}, the speeds
// times the game's that sim_speed takes.
let clock = null;
// name -> registration {name, value, default, min, max, numeric, simulator}: the plug-in's
// settings, and the simulator's world's (simulator true), which the game has not
let settings = new Map();
let frame = null;
let state = null;
let socket = null;
let setupApplied = false;
let redraw = true;
// The latest animation frames, each as [its time, true when it drew a frame not drawn
// before]: how smoothly the picture moves, which the page's test reads.
const shown = [];
const kShownKept = 1000;
let drawnTick = null;
// The ball's path and the bounces so far, in the viewer's shapes.
const path = { points: [], breaks: [], count: 0 };
/** The tick of each point of the path. */
const pathTicks = [];
const bounces = { kinds: [], at: [], count: 0 };
let ballsPlaced = -1;

function setConnection(value, message) {
  document.body.dataset.connection = value;
  const banner = $("banner");
  banner.hidden = !message;
  banner.textContent = message || "";
}

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

/** Runs a console line in the session. */
function runLine(text) {
  send({ type: "line", text });
}

/** Sets a setting in the session, as a slider's drag does, with no line in the log. */
function runQuietLine(text) {
  send({ type: "quiet", text });
}
