// The events a session tells: each a small struct of what happened, which the log's one
// renderer (EventText.h) makes a line of and the pages get as JSON (EventJson.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "host/Vector.h"

namespace tolvek_sim {

/// A line given to run, as the log echoes it.
struct LineRun {
  /// Where the line came from.
  enum class Origin {
    Typed,   ///< the terminal, which shows what was typed itself
    Page,    ///< a live page
    Script,  ///< a script or a file sourced, which the log does not echo
  };
  Origin origin;     ///< where it came from
  std::string text;  ///< the line as given
  std::string file;  ///< the script's name; empty but for Script (and for a script unnamed)
  int number = 0;    ///< the line's number in its script, from 1; 0 but for Script
};

/// What was wrong: a line that could not run, or something it ran that failed.
struct ErrorEvent {
  std::string where;    ///< names the line being run ("demo.txt:12: "), empty when typed
  std::string message;  ///< what was wrong
};

/// Something changed that the user should know of, which is no error: a value clamped to a
/// limit, a wait for a lock.
struct NoticeEvent {
  std::string where;    ///< names the line being run, as ErrorEvent's does
  std::string message;  ///< what changed
};

/// The box's news: what a command of the plug-in did to it, that the plug-in switched it on
/// or off in a tick, or where a frame draws it once a line moved it.
struct BoxNews {
  /// What changed.
  enum class Change {
    On,          ///< the box is on
    Off,         ///< the box is off
    OffAlready,  ///< a command switched off a box that was off
    Placed,      ///< the box, on, is placed anew at the car
    Drawn,       ///< a frame draws the box elsewhere than the frame before
    Nothing,     ///< the command made no call that changes the game
  };
  /// Why, where the log says it.
  enum class Reason {
    None,
    NoCar,          ///< Nothing: there is no car
    OnAlready,      ///< Nothing: the box is on already
    FreePlayIsOff,  ///< Off in a tick: free play is off
  };
  Change change = Change::Nothing;
  Reason reason = Reason::None;
  std::string command;        ///< the plug-in's command that made it; empty when told of a tick
  std::int64_t tick = 0;      ///< the tick it is told of, when no command made it
  std::optional<Vector> car;  ///< On and Placed: the car it was placed at, when read
  Vector from{};              ///< Drawn: the least corner of the box drawn
  Vector to{};                ///< Drawn: the greatest corner
  bool moving = false;        ///< Drawn: in a burst of lines, the next news to follow
};

/// A velocity the plug-in gave the ball. Holds no text: a tick tells it without allocating.
struct Bounce {
  std::int64_t tick;  ///< the ticks completed when it was given
  char face[3];       ///< the face of the box it bounced off ("+Z"), "" when none can be told
  Vector before;      ///< the ball's velocity before
  Vector after;       ///< the velocity given
  bool changed;       ///< false when the velocity given is the one the ball had
};

/// A run of small bounces off one face after the one told, told once it ends (BounceLog.h).
struct BounceRun {
  std::int64_t first;  ///< the tick of the run's first bounce held
  std::int64_t last;   ///< the tick of its last
  std::int64_t count;  ///< the bounces held
  char face[3];        ///< the face they bounced off
  Vector before;       ///< the last bounce's velocity before
  Vector after;        ///< and after
  bool resting;        ///< the ball rests on the box's top
  bool explained;      ///< why a resting ball sinks was told before
};

/// The ball went into a goal's net: told once a visit. Holds no text, as Bounce.
struct Goal {
  std::int64_t tick;  ///< the ticks completed when its centre passed the scoring line
  char net[3];        ///< the side of the arena whose net it is: "+Y" or "-Y"
};

/// A file the session wrote for a person.
struct OutputWritten {
  std::string what;   ///< what it is ("picture", "replay page")
  std::string where;  ///< its path, or the address that opens it
  bool browser;       ///< a page: `where` is its file:// address, to open in a browser
};

/// Something that goes wrong around the session without being the line's error: what a
/// page sent that is logged once, the log's lines left out of what the pages were sent.
struct WarningEvent {
  std::string text;  ///< the whole line
};

/// The session's counts at its end.
struct Summary {
  std::int64_t ticks;
  std::int64_t frames;
  std::int64_t bounces;
  std::int64_t goals;  ///< told only when there were some
  std::int64_t errors;
  std::optional<std::int64_t> ticksPerSecond;  ///< how fast the ticks ran, when timed
};

/// Any other line of the log: what a line prints (a value, help), as it is shown.
struct Said {
  std::string text;
};

/// One event of a session.
using SessionEvent = std::variant<LineRun, ErrorEvent, NoticeEvent, BoxNews, Bounce, BounceRun,
                                  OutputWritten, WarningEvent, Summary, Said, Goal>;

}  // namespace tolvek_sim
