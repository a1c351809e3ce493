// The frames of a live session as its pages get them: the newest, with the bounces since the last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tolvek-sim/live/FrameMessage.h"

namespace tolvek_sim {

class SessionParts;

/// The frames of a live session as its pages get them: the newest frame drawn, with the
/// bounces and the balls put down in the ticks since the frame before, written into room
/// reserved once.
class FrameFeed {
 public:
  /// Feeds the frames of `simulator` from now on; it must outlive the feed.
  explicit FrameFeed(const SessionParts& simulator);

  /// The message of the newest frame drawn, when it is new; valid until the next call.
  /// Looks at the ticks run since the last call either way.
  std::optional<std::string_view> next();

 private:
  /// Notes the bounces and new balls of the ticks since those last looked at.
  void scanTicks();

  const SessionParts& simulator_;
  FrameWriter writer_;
  std::int64_t sentFrame_ = -1;            ///< the frames drawn when the last one was sent
  std::int64_t scannedTick_;               ///< the last tick whose bounces were looked at
  std::int64_t ballsPlaced_ = 0;           ///< balls put down since the feed started
  std::array<FrameBounce, 16> bounces_{};  ///< the bounces since the last frame sent
  std::size_t bounceCount_ = 0;
};

}  // namespace tolvek_sim
