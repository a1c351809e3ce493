// Values of the setting tolvek_move_center, set through the host on a freshly placed box:
// the box's drawn centre and the host's error report must be what the setting's rule gives
// (MoveCenterModel), and the setting keeps the value as set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "fuzz/MoveCenterModel.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "tests/support/DrawnBox.h"
#include "tolvek-sim/text/Text.h"

using tolvek::fuzz::builtPlugin;
using tolvek::fuzz::centerShift;
using tolvek::fuzz::CenterShift;
using tolvek::fuzz::check;
using tolvek::fuzz::failureKind;
using tolvek::fuzz::messageWords;
using tolvek::fuzz::shifted;
using tolvek_sim::vectorText;

namespace {

/// Where the car stands: off the origin and off whole units, so that the shift's single
/// precision sum rounds.
constexpr Vector kCar{-1234.5f, 2047.25f, 17.75f};
/// Half the edge of the default 1000-unit box.
constexpr float kHalfSize = 500;

/// A host with the plug-in loaded and the car at kCar.
struct Session {
  Session() : host([this](const std::string& message) { errors.push_back(message); }) {
    host.world().car = testhost::Body{kCar, {}};
    check(host.load(builtPlugin()), "the plug-in loads: " + (errors.empty() ? "" : errors[0]));
  }
  bool run(const std::string& command) { return host.console().execute(command, {}); }

  std::vector<std::string> errors;
  testhost::Host host;
};

/// The centre that the corners of a default box standing at `center` show. Beyond 2^24,
/// where floats lie 2 or more apart, the corners may round unevenly and it lies off `center`.
Vector boxCenter(Vector center) {
  const Vector low{center.x - kHalfSize, center.y - kHalfSize, center.z - kHalfSize};
  const Vector high{center.x + kHalfSize, center.y + kHalfSize, center.z + kHalfSize};
  return tolvek::support::DrawnBox{low, high}.center();
}

/// The centre of the box as one drawn frame shows it.
Vector drawnCenter(testhost::Host& host) {
  tolvek::support::RecordingProjection projection;
  testhost::Canvas canvas({1280, 720}, projection);
  host.game().drawFrame(canvas);
  check(projection.points.size() == tolvek::support::kPointsPerBox,
        "one box is drawn; got " + std::to_string(projection.points.size()) + " points");
  return tolvek::support::firstDrawnBox(projection.points)->center();
}

/// The one session of the run, made before the first input so that the fuzzer counts the
/// plug-in's coverage from the start.
Session& sharedSession() {
  static Session session;
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sharedSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& session = sharedSession();
  session.errors.clear();
  // Switched off, the box has no drawable left: the placement registers the only one and
  // puts the centre back at the car, so no shift carries over from an earlier input.
  check(session.run("tolvek_deactivate") && session.run("tolvek_place"), "the box is placed");

  const std::string value(reinterpret_cast<const char*>(data), size);
  const bool fine = session.host.console().set("tolvek_move_center", value);
  const CenterShift expected = centerShift(value);
  if (expected.failure == CenterShift::Failure::kNone) {
    check(fine && session.errors.empty(),
          "no error is reported; got " + (session.errors.empty() ? "" : session.errors[0]));
  } else {
    const std::string report = "tolvek_move_center: ";
    const std::string words = messageWords(expected.failure);
    const auto& thrown = session.host.console().lastFailure();
    check(thrown && thrown->kind == failureKind(expected.failure),
          "the handler throws the kind of error its value calls for");
    check(!fine && session.errors.size() == 1 && session.errors[0].starts_with(report) &&
              session.errors[0].find(words) != std::string::npos,
          "one error starting \"" + report + "\" that says \"" + words + "\"; got " +
              std::to_string(session.errors.size()) +
              (session.errors.empty() ? "" : ", the first \"" + session.errors[0] + "\""));
  }
  check(session.host.console().findSetting("tolvek_move_center")->value == value,
        "the setting keeps the value as set");

  const Vector placed{kCar.x, kCar.y, kCar.z + kHalfSize};
  const Vector want = boxCenter(shifted(placed, expected));
  const Vector drawn = drawnCenter(session.host);
  check(drawn == want, "the box's centre is " + vectorText(want) + "; drawn " + vectorText(drawn));
  return 0;
}
