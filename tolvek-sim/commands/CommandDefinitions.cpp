// The table of the simulator's lines: each command's arguments with their kinds and limits,
// and its help, whose marks name those limits from the arguments themselves.
#include "tolvek-sim/commands/CommandDefinitions.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "support/NumberText.h"
#include "tolvek-sim/commands/ArgumentCheck.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/physics/WorldSettings.h"

namespace tolvek_sim {

namespace {

using Kind = Argument::Kind;

/// The most ticks one sim_tick runs: years of the game's time.
constexpr double kMostTicks = 1e12;
/// The most seconds it takes: a round number that a float holds exactly, so that the limit
/// the refusal names is taken, and whose ticks stay within the most.
constexpr double kMostSeconds = 8e9;
// readNumber rounds what was typed to a float before comparing it with the limit. Were
// kMostSeconds not exact as a float, the rounded limit could land above it and be refused, though
// the refusal names it as taken. The second condition holds up to 1e12 / 8e9 = 125 ticks a second.
static_assert(static_cast<float>(kMostSeconds) == kMostSeconds &&
              kMostSeconds * BallPhysics::kTicksPerSecond <= kMostTicks);
/// The largest canvas each way, in pixels.
constexpr double kLargestCanvas = 16384;

Argument position(const char* name) {
  return Argument::number(Kind::Number, name, -kFarthest, kFarthest, "units");
}
// The same limits as a position's: sim_ball's help gives one range, {X}, for the speeds too, so
// other limits here would make that text wrong.
Argument velocity(const char* name) {
  return Argument::number(Kind::Number, name, -kFarthest, kFarthest, "units/s");
}
/// An axis of the ball's spin, 0 when left out: the physics caps what it is given.
Argument spin(const char* name) {
  // Once one argument may be left out, so may those after it, which is why the spins stand last in
  // sim_ball's list. The fallback is also what {WX.default} prints.
  return Argument::number(Kind::Number, name, -kFarthest, kFarthest, "rad/s").leftOut(0);
}
Argument pixels(const char* name) {
  return Argument::number(Kind::Whole, name, 1, kLargestCanvas, "pixels");
}
Argument ticks() {
  Argument count = Argument::number(Kind::Time, "N", 0, kMostTicks, "ticks");
  // A bare N is checked against `high`, an N with an s after it against this: 5 is five ticks, 5s
  // five seconds.
  count.highSeconds = kMostSeconds;
  return count.leftOut(1);
}

std::vector<CommandDefinition> worldCommands() {
  // Each inner list is one form of the line, so sim_ball takes either its numbers or the word
  // none. The marks in braces name arguments of the same row: renaming an argument without its
  // mark leaves the mark unfilled in the help.
  return {
      {"sim_tick", Usage({{ticks()}}),
       "runs N ticks of 1/{rate} s (default {N.default}), up to {N.high}; with an s after it, N "
       "seconds (2.5s runs {ticks in 2.5 s} ticks)"},
      {"sim_ball",
       Usage({{position("X"), position("Y"), position("Z"), velocity("VX"), velocity("VY"),
               velocity("VZ"), spin("WX"), spin("WY"), spin("WZ")},
              {Argument::choice("none")}}),
       "puts the ball at X Y Z (units) moving at VX VY VZ (units/s), each from {X}, spinning at "
       "WX WY WZ (rad/s, default {WX.default}; the game's worlds keep 6 at most), or removes "
       "it"},
      {"sim_car",
       Usage({{position("X"), position("Y"), position("Z")}, {Argument::choice("none")}}),
       "puts the car at X Y Z (units, from {X}), or ends the local game"},
      {"sim_freeplay", Usage({{Argument::choice("0|1")}}), "ends or starts free play"},
  };
}

/// The line of each of the world's settings, from its row: alone it prints the value.
std::vector<CommandDefinition> worldSettingLines() {
  std::vector<CommandDefinition> lines;
  for (const WorldSetting& row : worldSettings()) {
    // A row with no field has no number to check: its `argument` then holds the words it takes,
    // joined by "|", rather than a name.
    const Argument value =
        row.field ? Argument::number(Kind::Number, row.argument, row.min, row.max, row.unit)
                  : Argument::choice(row.argument);
    // Left out without a fallback, so no number stands in for the missing value when the line is
    // typed alone to print.
    lines.push_back(
        {row.name, Usage({{value.leftOut()}}), row.about, CommandDefinition::Kind::Setting});
  }
  return lines;
}

// {W} speaks for both sides of the canvas, since both come from pixels(), and {X} for all six
// coordinates of the camera, which come from position().
std::vector<CommandDefinition> viewCommands() {
  return {
      {"sim_fps",
       Usage({{Argument::number(Kind::Number, "F", 0, BallPhysics::kTicksPerSecond, "frames/s")}}),
       "draws F frames a second, {F}"},
      {"sim_canvas", Usage({{pixels("W"), pixels("H")}}),
       "sets the canvas's size, {W} pixels each way"},
      {"sim_camera",
       Usage({{position("X"), position("Y"), position("Z"), position("TX"), position("TY"),
               position("TZ"),
               Argument::number(Kind::Number, "FOV", 1, 179, "degrees").leftOut(90)}}),
       "places the camera at X Y Z looking at TX TY TZ (units, from {X}), seeing FOV degrees "
       "across, {FOV} (default {FOV.default})"},
      {"sim_frame", Usage(""), "draws one frame now"},
  };
}

std::vector<CommandDefinition> fileCommands() {
  return {
      {"sim_svg", Usage({{Argument::file("FILE", "the picture", true)}}),
       "draws a frame and writes its picture"},
      {"sim_replay", Usage({{Argument::file("FILE", "the replay page", true)}}),
       "writes the replay page of the session so far (HTML)"},
      {"source", Usage({{Argument::file("FILE", "the script", false)}}),
       "runs the lines of a script file, then goes on with the next line"},
  };
}

std::vector<CommandDefinition> sessionCommands() {
  // Shared by help and sim_help, so that the two names take the same argument.
  const Usage name({{Argument::text("NAME").leftOut()}});
  return {
      {"sim_print", Usage(""),
       "prints the tick, free play, the car, the ball and the box as it stands (drawing a frame "
       "when the plug-in changed it since the last)"},
      {"sim_echo", Usage({{Argument::text("TEXT").leftOut().any()}}), "prints the text"},
      {"help", name, "lists every name by group, tells of one, or with \"all\" of every one"},
      {"sim_help", name, "another name for help"},
      {"exit", Usage(""), "ends the session, as the end of the lines does"},
      {"quit", Usage(""), "another name for exit"},
  };
}

std::vector<CommandDefinition> servedCommands() {
  std::vector<CommandDefinition> served{
      {"sim_pause", Usage(""), "pauses the served session's clock: sim_tick steps it"},
      {"sim_resume", Usage(""), "goes on running the served session's clock in real time"},
      {"sim_speed",
       Usage({{Argument::number(Kind::Speed, "F", kSlowestSpeed, kFastestSpeed, "x").leftOut()}}),
       "prints or sets the served session's clock speed, {F} times the game's"},
      {"sim_stop", Usage(""), "stops a sim_tick of the served session that runs in slices"},
  };
  // Set in one place for the whole group, so a row added above cannot miss it.
  for (CommandDefinition& command : served) command.served = true;
  return served;
}

std::vector<CommandDefinition> allDefinitions() {
  std::vector<CommandDefinition> all;
  // Taken by value because the elements of a braced list are const: the copy is what lets the help
  // be rewritten and each definition moved out.
  for (std::vector<CommandDefinition> group :
       {worldCommands(), worldSettingLines(), viewCommands(), fileCommands(), sessionCommands(),
        servedCommands()}) {
    for (CommandDefinition& command : group) {
      command.help = filledHelp(command.help, command.usage);
      all.push_back(std::move(command));
    }
  }
  return all;
}

const Argument* argumentNamed(const Usage& usage, std::string_view name) {
  for (const Argument* argument : usage.arguments()) {
    if (argument->name == name) return argument;
  }
  return nullptr;
}

/// What the mark between braces stands for; nothing for a mark not known.
std::optional<std::string> markText(std::string_view mark, const Usage& usage) {
  if (mark == "rate") return limitText(BallPhysics::kTicksPerSecond);
  constexpr std::string_view kTicksIn = "ticks in ";
  if (mark.starts_with(kTicksIn) && mark.ends_with(" s")) {
    // Cuts the number out from between "ticks in " and " s": "ticks in 2.5 s" has 14 characters,
    // less 9 and 2 leaves the 3 of "2.5". It is rounded as readTime rounds typed seconds, so the
    // help names the count the line would run.
    const std::optional<double> seconds =
        support::parseFiniteNumber(mark.substr(kTicksIn.size(), mark.size() - kTicksIn.size() - 2));
    if (!seconds) return std::nullopt;
    return std::to_string(std::llround(*seconds * BallPhysics::kTicksPerSecond));
  }
  // "N.high" splits into the argument N and the part "high"; without a dot the whole mark is the
  // name, and its range is given.
  const std::size_t dot = mark.find('.');
  const Argument* argument = argumentNamed(usage, mark.substr(0, dot));
  // The other kinds leave `low` and `high` at 0, so a mark naming one would print a meaningless "0
  // to 0".
  if (argument == nullptr || !argument->numeric()) return std::nullopt;
  if (dot == std::string_view::npos) return rangeText(*argument);
  const std::string_view part = mark.substr(dot + 1);
  if (part == "high") return limitText(argument->high);
  if (part == "default" && argument->fallback) return limitText(*argument->fallback);
  return std::nullopt;
}

}  // namespace

// Moves through the text once, copying what lies before each mark and then its value. Values go
// straight to `filled` and are not searched for marks again.
std::string filledHelp(std::string_view text, const Usage& usage) {
  std::string filled;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    // When there is no "{", `open` is npos and this search finds nothing either, so the one test
    // below covers both a text without marks and a brace never closed; the rest is then added as
    // it stands.
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    filled += text.substr(0, open);
    const std::optional<std::string> mark =
        markText(text.substr(open + 1, close - open - 1), usage);
    // An unknown mark keeps its braces, so a misspelt one shows in the help instead of vanishing.
    filled += mark ? *mark : std::string(text.substr(open, close - open + 1));
    text.remove_prefix(close + 1);
  }
  return filled + std::string(text);
}

const std::vector<CommandDefinition>& commandDefinitions() {
  // Built on the first call and kept until the program ends, so the pointers findCommandDefinition
  // hands out stay valid.
  static const std::vector<CommandDefinition> definitions = allDefinitions();
  return definitions;
}

// The whole name must match, case included; null means the table has no such line.
const CommandDefinition* findCommandDefinition(std::string_view name) {
  for (const CommandDefinition& definition : commandDefinitions()) {
    if (definition.name == name) return &definition;
  }
  return nullptr;
}

// A name the table does not hold gives false, just as a line without a file does.
bool takesFile(std::string_view name) {
  const CommandDefinition* definition = findCommandDefinition(name);
  return definition != nullptr && definition->usage.takesFile();
}

}  // namespace tolvek_sim
