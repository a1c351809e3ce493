// The log's lines of the session's events: one function for each kind of event.
#include "tolvek-sim/events/EventText.h"

#include <cstring>
#include <sstream>

#include "support/NumberText.h"
#include "tolvek-sim/events/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

void write(std::ostream& out, const LineRun& line) {
  // A Script line would get "> " too, but writeEventText() returns before it comes here with one.
  out << (line.origin == LineRun::Origin::Page ? "page> " : "> ")
      << support::escapedControls(line.text);
}

void write(std::ostream& out, const ErrorEvent& error) {
  // `where` brings its own ending, as in "demo.txt:12: ", so it is joined without a separator;
  // when empty, the line starts with "error: ".
  out << support::escapedControls(error.where)
      << "error: " << support::escapedControls(error.message);
}

void write(std::ostream& out, const NoticeEvent& notice) {
  out << support::escapedControls(notice.where) << support::escapedControls(notice.message);
}

/// What a plug-in's command changed nothing of, and why when the log can tell.
void writeNothing(std::ostream& out, const BoxNews& news) {
  out << support::escapedControls(news.command) << " changed nothing";
  // At most one of these two tests holds; any other reason leaves the line at "changed nothing".
  if (news.reason == BoxNews::Reason::NoCar) out << ": there is no car";
  if (news.reason == BoxNews::Reason::OnAlready) out << ": the box is on already";
}

void write(std::ostream& out, const BoxNews& news) {
  // Taken first, since its line has neither the tick nor the colon after the command that the
  // other changes start with.
  if (news.change == BoxNews::Change::Nothing) {
    writeNothing(out, news);
    return;
  }
  // No command means the news is of a tick, so `tick` is told only then.
  if (news.command.empty()) {
    out << TickText(news.tick) << ": ";
  } else {
    out << support::escapedControls(news.command) << ": ";
  }
  switch (news.change) {
    case BoxNews::Change::On:
      out << "the box is on";
      if (news.car) out << ", placed at the car " << VectorText(*news.car);
      break;
    case BoxNews::Change::Off:
      out << "the box is off";
      if (news.reason == BoxNews::Reason::FreePlayIsOff) out << ", as free play is off";
      break;
    case BoxNews::Change::OffAlready:
      out << "the box was off already";
      break;
    case BoxNews::Change::Placed:
      out << "the box is placed anew";
      if (news.car) out << " at the car " << VectorText(*news.car);
      break;
    case BoxNews::Change::Drawn:
      out << "the box is drawn " << placeText(news.from, news.to);
      break;
    // Not reached, as this change returned above; with it the switch names every enumerator.
    case BoxNews::Change::Nothing:
      break;
  }
}

void write(std::ostream& out, const Bounce& bounce) {
  out << TickText(bounce.tick) << ": ball ";
  // Comes before the look at `face`, so a velocity set again unchanged is no bounce even when a
  // face is known.
  if (!bounce.changed) {
    out << "velocity " << VectorText(bounce.before) << " set again, unchanged: no bounce";
    return;
  }
  if (bounce.face[0] == '\0') {
    out << "velocity ";
  } else {
    out << "bounced off " << bounce.face << ": velocity ";
  }
  // VectorText is streamed, rather than a string built with vectorText(), as this line is to be
  // written without allocating.
  out << VectorText(bounce.before) << " -> " << VectorText(bounce.after);
}

void write(std::ostream& out, const BounceRun& run) {
  out << TickText(run.first, run.last) << ": " << run.count << " more bounces off " << run.face
      << ", each keeping the ball's speed within 1 unit/s, the last " << VectorText(run.before)
      << " -> " << VectorText(run.after);
  // Only the top face counts as rest: a run off "-Z" adds nothing even with `resting` set. With
  // `explained` true the line ends at "rests on the box".
  if (run.resting && std::strcmp(run.face, "+Z") == 0) {
    out << ": the ball rests on the box";
    if (!run.explained) out << ", and sinks into it slowly, since the box only sets velocities";
  }
}

void write(std::ostream& out, const Goal& goal) {
  out << TickText(goal.tick) << ": goal in the " << goal.net << " net";
}

void write(std::ostream& out, const OutputWritten& output) {
  out << support::escapedControls(output.what) << ": " << support::escapedControls(output.where);
  if (output.browser) out << " (open it in a browser)";
}

void write(std::ostream& out, const WarningEvent& warning) {
  out << support::escapedControls(warning.text);
}

void write(std::ostream& out, const Summary& summary) {
  out << "summary: " << counted(summary.ticks, "tick") << " (" << secondsText(summary.ticks)
      << "), " << counted(summary.frames, "frame") << ", " << counted(summary.bounces, "bounce");
  // Left out at 0, while the other counts are shown even then.
  if (summary.goals > 0) out << ", " << counted(summary.goals, "goal");
  out << ", " << counted(summary.errors, "error");
  // Tests that a rate is there, not that it is above 0.
  if (summary.ticksPerSecond) out << ", " << *summary.ticksPerSecond << " ticks/s";
}

void write(std::ostream& out, const Said& said) { out << support::escapedControls(said.text); }

}  // namespace

bool writeEventText(std::ostream& out, const SessionEvent& event) {
  // Tested before anything is written, so `out` is untouched when the answer is false.
  if (const LineRun* line = std::get_if<LineRun>(&event);
      line && line->origin == LineRun::Origin::Script) {
    return false;
  }
  std::visit([&](const auto& told) { write(out, told); }, event);
  return true;
}

std::string eventText(const SessionEvent& event) {
  std::ostringstream text;
  // The answer can be dropped: an event without a line leaves the stream empty, which gives the
  // empty string.
  writeEventText(text, event);
  return std::move(text).str();
}

std::string placeText(const Vector& from, const Vector& to) {
  // The midpoint on each axis: corners (0, 0, 10) and (200, 100, 110) give (100, 50, 60). Swapping
  // the corners gives the same centre.
  const Vector centre{(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2};
  return "from " + vectorText(from) + " to " + vectorText(to) + ", centre " + vectorText(centre);
}

}  // namespace tolvek_sim
