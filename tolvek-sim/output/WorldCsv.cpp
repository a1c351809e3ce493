// The world table's rows written: each float as its shortest text, empty cells where nothing is.
#include "tolvek-sim/output/WorldCsv.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "support/NumberText.h"

namespace tolvek_sim {

namespace {

// The comma is written even when the value is not, so a missing ball or box leaves empty cells and
// the later columns stay in place.
void appendFloats(std::string& line, bool present, std::initializer_list<float> values) {
  for (const float value : values) {
    line += ',';
    if (present) line += support::floatText(value);
  }
}

}  // namespace

// Writes the header at once, so it precedes every row. Its 17 names must keep the order in which
// row() writes: the tick, nine for the ball, six for the box, the bounce.
WorldCsv::WorldCsv(std::ostream& out) : out_(out) {
  out_ << "tick,ball_x,ball_y,ball_z,ball_vx,ball_vy,ball_vz,ball_wx,ball_wy,ball_wz,box_min_x,"
          "box_min_y,box_min_z,"
          "box_max_x,box_max_y,box_max_z,bounce\n";
}

void WorldCsv::row(const TickState& state) {
  // The same string is refilled for each row, then written out in one go.
  line_.clear();
  char tick[24];
  line_.append(tick, std::to_chars(tick, tick + sizeof tick, state.tick).ptr);
  const Vector& p = state.ball;
  const Vector& v = state.ballVelocity;
  const Vector& w = state.ballSpin;
  appendFloats(line_, state.hasBall, {p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z});
  const PointBounds& box = state.box;
  appendFloats(line_, !box.empty(),
               {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z});
  line_ += ',';
  line_ += bounceText(state);
  line_ += '\n';
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

// Joins the names with '+', never a comma, so the text stays one cell: a bounce off the box and
// the floor reads "box+floor", and no bounce gives an empty text. The replay page takes its bounce
// names from here too.
std::string bounceText(const TickState& state) {
  std::string text;
  const auto add = [&](bool happened, const char* what) {
    if (!happened) return;
    if (!text.empty()) text += '+';
    text += what;
  };
  add(state.boxBounce, "box");
  add((state.surfaces & kFloor) != 0, "floor");
  add((state.surfaces & kCeiling) != 0, "ceiling");
  add((state.surfaces & kSideWall) != 0, "side wall");
  add((state.surfaces & kBackWall) != 0, "back wall");
  add((state.surfaces & kCornerWall) != 0, "corner wall");
  add((state.surfaces & kRamp) != 0, "ramp");
  add((state.surfaces & kNet) != 0, "net");
  add((state.surfaces & kGoalFrame) != 0, "goal frame");
  return text;
}

}  // namespace tolvek_sim
