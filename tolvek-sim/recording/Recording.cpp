// The session recorded tick by tick: frames thinned when full, bounces of left-out ticks joined on.
#include "tolvek-sim/recording/Recording.h"

#include <algorithm>

namespace tolvek_sim {

namespace {

// Collects what happens during a tick in current_, and at its end either stores it as a frame or
// folds it into pending_ for the next frame kept. Frames hold indexes into shared lists of line
// sets and views, so an unchanged picture or camera costs no new entry. When room runs out, thin()
// halves the frames and doubles the stride, and compact() then closes the gaps in the lists and
// renumbers the indexes.
bool hasBounce(const TickState& state) { return state.boxBounce || state.surfaces != 0; }

/// `later` with the bounces of `earlier`, the state of a tick that is left out, joined in.
TickState joined(const TickState& earlier, TickState later) {
  // bounceAt is the first bounce, so the earlier tick's place wins; for goals the later one wins.
  // Everything else, such as the locations, stays as `later` has it.
  if (hasBounce(earlier)) later.bounceAt = earlier.bounceAt;
  later.boxBounce = later.boxBounce || earlier.boxBounce;
  later.surfaces |= earlier.surfaces;
  later.newBall = later.newBall || earlier.newBall;
  if (later.goal == Net::None) later.goal = earlier.goal;
  return later;
}

}  // namespace

bool View::operator==(const View& other) const {
  const auto same = [](const Vector& a, const Vector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  };
  return same(camera.eye(), other.camera.eye()) && same(camera.target(), other.camera.target()) &&
         camera.fovDegrees() == other.camera.fovDegrees() && canvasSize.x == other.canvasSize.x &&
         canvasSize.y == other.canvasSize.y && shape == other.shape &&
         ballRadius == other.ballRadius;
}

// These capacities are also the limits that the tests for room compare with: 20000 * 12 = 240000
// lines, for instance. The extra line set is for the shown one, which may belong to no frame yet.
Recording::Recording() {
  frames_.reserve(kMaxFrames);
  lineSets_.reserve(kMaxFrames + 1);
  lines_.reserve(kMaxFrames * kLinesPerFrame);
  views_.reserve(kMaxViews);
}

void Recording::boxBounce(const Vector& at) {
  // Tested before the flag is set: the other way round, hasBounce would be true and the place
  // never noted.
  if (!hasBounce(current_)) current_.bounceAt = at;
  current_.boxBounce = true;
}

void Recording::surfaceBounce(std::uint8_t surfaces, const Vector& at) {
  if (!hasBounce(current_)) current_.bounceAt = at;
  current_.surfaces |= surfaces;
}

void Recording::frameDrawn(const testhost::Canvas& canvas, const ProjectedBounds& projected) {
  projected_ = &projected;
  drawnOn_ = &canvas;
}

TickState Recording::sinceLatestFrame() const { return joined(pending_, current_); }

void Recording::keepDrawnLines() {
  if (drawnOn_ == nullptr) return;
  const std::vector<testhost::DrawnLine>& drawn = drawnOn_->lines();
  drawnOn_ = nullptr;
  // Lines equal to the shown set's, in number and order, keep its index, so frames share it.
  if (shownLines_ != kNoLines) {
    const LineSet& shown = lineSets_[shownLines_];
    if (std::equal(drawn.begin(), drawn.end(), lines_.begin() + shown.first,
                   lines_.begin() + shown.first + shown.count)) {
      return;
    }
  }
  const auto full = [&] {
    return lineSets_.size() == lineSets_.capacity() ||
           lines_.size() + drawn.size() > lines_.capacity();
  };
  // Compacting loses nothing a frame shows, so it comes first; frames are given up only if that
  // frees too little.
  if (full()) compact();
  if (full() && frames_.size() > 1) thin();
  // A frame with more lines than all the room there is keeps as many as fit.
  const std::size_t count = std::min(drawn.size(), lines_.capacity() - lines_.size());
  lineSets_.push_back(
      {static_cast<std::uint32_t>(lines_.size()), static_cast<std::uint32_t>(count)});
  lines_.insert(lines_.end(), drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(count));
  shownLines_ = static_cast<std::uint32_t>(lineSets_.size() - 1);
}

const TickState& Recording::endTick(std::int64_t tick, const testhost::World& world,
                                    const View& view, const Vector& ballSpin) {
  current_.tick = tick;
  current_.hasBall = !world.balls.empty();
  if (current_.hasBall) {
    current_.ball = world.balls.front().location;
    current_.ballVelocity = world.balls.front().velocity;
    current_.ballSpin = ballSpin;
  }
  current_.hasCar = world.car.has_value();
  if (current_.hasCar) current_.car = world.car->location;
  current_.box = projected_ ? projected_->latest() : PointBounds{};
  ++ticks_;
  // The caller gets this tick's own events, without those of pending_; the next call overwrites
  // them.
  ended_ = current_;
  current_ = {};

  const TickState state = joined(pending_, ended_);
  ++sinceKept_;
  // Thinning keeps the latest frame and doubles the stride, which may leave this tick out.
  if (sinceKept_ >= stride_ && frames_.size() == frames_.capacity()) thin();
  // With 20000 frames at stride 1, the next tick thins them to 10000 at stride 2. Its sinceKept_
  // of 1 is then too small, so it waits in pending_ and the tick after it is kept.
  if (sinceKept_ < stride_) {
    pending_ = state;
    return ended_;
  }
  sinceKept_ = 0;
  pending_ = {};
  // Comes before the frame is stored, as it sets shownLines_ and may thin, which renumbers line
  // sets and views.
  keepDrawnLines();
  frames_.push_back({state, shownLines_, viewIndex(view)});
  return ended_;
}

std::uint32_t Recording::viewIndex(const View& view) {
  // Only the latest view is compared: one that returns after another gets a new entry, which keeps
  // the indexes rising as compact() needs.
  if (!views_.empty() && views_.back() == view) {
    return static_cast<std::uint32_t>(views_.size() - 1);
  }
  // Past the room for views, the latest one stands for every later change of view.
  if (views_.size() == views_.capacity()) views_.pop_back();
  views_.push_back(view);
  return static_cast<std::uint32_t>(views_.size() - 1);
}

void Recording::thin() {
  std::size_t kept = 0;
  // Each pair becomes its second frame with the first's bounces; an odd last frame stays alone.
  // Five frames leave the second, fourth and fifth.
  for (std::size_t i = 0; i < frames_.size(); i += 2) {
    Frame frame = i + 1 < frames_.size() ? frames_[i + 1] : frames_[i];
    if (i + 1 < frames_.size()) frame.state = joined(frames_[i].state, frame.state);
    frames_[kept++] = frame;
  }
  frames_.resize(kept);
  stride_ *= 2;
  compact();
}

void Recording::compact() {
  // Frames refer to line sets and views in rising order, so each list is kept in place.
  std::uint32_t setsKept = 0;
  std::uint32_t linesKept = 0;
  // Holds the old index while `set` gets the new one: frames with sets 3, 3, 5 end up with 0, 0,
  // 1.
  std::uint32_t lastSet = kNoLines;
  const auto keepSet = [&](std::uint32_t& set) {
    if (set == kNoLines) return;
    if (set != lastSet) {
      lastSet = set;
      const LineSet from = lineSets_[set];
      std::copy(lines_.begin() + from.first, lines_.begin() + from.first + from.count,
                lines_.begin() + linesKept);
      lineSets_[setsKept++] = {linesKept, from.count};
      linesKept += from.count;
    }
    set = setsKept - 1;
  };
  for (Frame& frame : frames_) keepSet(frame.lineSet);
  // The shown set has the highest index, so it goes last. It is kept even if no frame uses it,
  // since the next frame may.
  keepSet(shownLines_);
  lineSets_.resize(setsKept);
  lines_.resize(linesKept);

  std::uint32_t viewsKept = 0;
  std::uint32_t lastView = kNoLines;
  for (Frame& frame : frames_) {
    if (frame.view != lastView) {
      lastView = frame.view;
      views_[viewsKept++] = views_[frame.view];
    }
    frame.view = viewsKept - 1;
  }
  views_.erase(views_.begin() + viewsKept, views_.end());
}

}  // namespace tolvek_sim
