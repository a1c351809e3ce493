// The box's commands: placed on the car, placed again, activated, deactivated, and with no car.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

using Ops = std::vector<std::string>;
using PlacementTest = PluginTest;

// Runs the place, activate and deactivate commands against the test host and checks the box drawn,
// the drawables and hooks registered, and the exact host calls in order. Being placed and being on
// are separate states: deactivating, or a tick outside free play, turns the box off but keeps its
// spot, which a later activate uses again. This helper counts how often one call occurs in such a
// list.
std::size_t count(const Ops& ops, const std::string& op) {
  return static_cast<std::size_t>(std::count(ops.begin(), ops.end(), op));
}

TEST_F(PlacementTest, FirstPlacementStandsTheBoxOnTheCar) {
  ASSERT_TRUE(run("tolvek_place"));
  const DrawnBox box = drawnBox();
  // The box is centred on the car along X and Y but stands on the car's height: with size 1000 it
  // runs from -500 to 500, and from 17 up to 1017.
  EXPECT_EQ(box.low, (Vector{-500, -500, 17}));
  EXPECT_EQ(box.high, (Vector{500, 500, 1017}));
  EXPECT_EQ(host.game().drawableCount(), 1u);
  EXPECT_EQ(host.game().hookCount(), 1u);
}

TEST_F(PlacementTest, FirstPlacementReadsAllSizesAndLaterOnesOnlyZ) {
  const Ops first = opsDuring([&] { run("tolvek_place"); });
  EXPECT_EQ(first, (Ops{"GetGameEventAsServer", "GetGameCar", "IsNull", "GetLocation", "getCvar",
                        "getIntValue", "getCvar", "getIntValue", "getCvar", "getIntValue",
                        "RegisterDrawable", "HookEvent"}));
  // One getCvar and getIntValue pair is left of the three; the other two sizes are kept from
  // before. The drawable and the hook are registered again although the box is already on.
  const Ops later = opsDuring([&] { run("tolvek_place"); });
  EXPECT_EQ(later, (Ops{"GetGameEventAsServer", "GetGameCar", "IsNull", "GetLocation", "getCvar",
                        "getIntValue", "RegisterDrawable", "HookEvent"}));
}

TEST_F(PlacementTest, PlacingWhileOnMovesTheBoxAndRegistersAgain) {
  run("tolvek_place");
  world().car->location = {1000, 0, 17};
  run("tolvek_place");
  EXPECT_EQ(drawnBox().low, (Vector{500, -500, 17}));
  // Drawables accumulate; the hook is replaced.
  EXPECT_EQ(host.game().drawableCount(), 2u);
  EXPECT_EQ(host.game().hookCount(), 1u);
}

TEST_F(PlacementTest, LaterPlacementKeepsSizesAndOffset) {
  set("tolvek_moving", "1");
  set("tolvek_x_speed", "5");
  set("tolvek_x_moving_distance", "100");
  run("tolvek_place");
  tick(3);
  // Settings reshape the box; a later placement takes only the Z size for the height.
  set("tolvek_z_size", "200");
  world().car->location = {1000, 0, 17};
  run("tolvek_place");
  const DrawnBox box = drawnBox();
  // Three ticks at speed 5 have moved the box 15 along X, and the new placement keeps that offset:
  // 1000 + 15 - 500 = 515. The height is the new Z size measured up from the car, 17 + 200 = 217.
  EXPECT_EQ(box.low, (Vector{515, -500, 17}));
  EXPECT_EQ(box.high, (Vector{1515, 500, 217}));
}

TEST_F(PlacementTest, WithoutACarNothingHappens) {
  world().car.reset();
  const Ops placeOps = opsDuring([&] { run("tolvek_place"); });
  EXPECT_EQ(placeOps, (Ops{"GetGameEventAsServer", "GetGameCar", "IsNull"}));
  // A box that was never placed makes activate take the placing path, so it asks for the car and
  // stops at the same null check.
  const Ops activateOps = opsDuring([&] { run("tolvek_activate"); });
  EXPECT_EQ(activateOps, (Ops{"GetGameEventAsServer", "GetGameCar", "IsNull"}));
  EXPECT_EQ(host.game().drawableCount(), 0u);
  EXPECT_EQ(host.game().hookCount(), 0u);
}

TEST_F(PlacementTest, ActivateNeverPlacedPlacesFirst) {
  run("tolvek_activate");
  EXPECT_EQ(drawnBox().low, (Vector{-500, -500, 17}));
}

TEST_F(PlacementTest, ActivateAfterPlacementReappearsWhereItWas) {
  run("tolvek_place");
  run("tolvek_deactivate");
  world().car->location = {3000, 0, 17};
  const Ops ops = opsDuring([&] { run("tolvek_activate"); });
  // No car is asked for and no size is read, so the box returns to its old spot although the car
  // is now at 3000.
  EXPECT_EQ(ops, (Ops{"RegisterDrawable", "HookEvent"}));
  EXPECT_EQ(drawnBox().low, (Vector{-500, -500, 17}));
}

// An empty list of calls means that activating twice cannot add a second drawable, unlike placing
// twice.
TEST_F(PlacementTest, ActivateWhileOnDoesNothing) {
  run("tolvek_place");
  EXPECT_TRUE(opsDuring([&] { run("tolvek_activate"); }).empty());
}

TEST_F(PlacementTest, DeactivateAlwaysCallsTheHostOnce) {
  // Both calls are made even when the box is off. After two placements one pair is still enough,
  // because it clears both drawables.
  const Ops off = opsDuring([&] { run("tolvek_deactivate"); });
  EXPECT_EQ(off, (Ops{"UnregisterDrawables", "UnhookEvent"}));
  run("tolvek_place");
  run("tolvek_place");
  const Ops twice = opsDuring([&] { run("tolvek_deactivate"); });
  EXPECT_EQ(twice, (Ops{"UnregisterDrawables", "UnhookEvent"}));
  EXPECT_EQ(host.game().drawableCount(), 0u);
  EXPECT_EQ(host.game().hookCount(), 0u);
}

// Placing does not look at free play; the hooked tick does, and turns the box off.
TEST_F(PlacementTest, OutsideFreePlayThePlacementHoldsUntilTheNextTick) {
  world().freeplay = false;
  run("tolvek_place");
  EXPECT_EQ(host.game().hookCount(), 1u);
  const Ops ops = opsDuring([&] { tick(); });
  EXPECT_EQ(ops, (Ops{"IsInFreeplay", "UnregisterDrawables", "UnhookEvent"}));
  EXPECT_EQ(host.game().hookCount(), 0u);
  EXPECT_EQ(host.game().drawableCount(), 0u);
  // Still placed: activating needs no car and keeps the spot.
  world().freeplay = true;
  world().car.reset();
  run("tolvek_activate");
  EXPECT_EQ(drawnBox().low, (Vector{-500, -500, 17}));
}

TEST_F(PlacementTest, CommandsIgnoreTheirWords) {
  EXPECT_TRUE(host.console().execute("tolvek_place", {"anything", "at all"}));
  EXPECT_EQ(host.game().hookCount(), 1u);
  // A single IsInFreeplay in one tick shows that the handler is hooked once.
  EXPECT_EQ(count(opsDuring([&] { tick(); }), "IsInFreeplay"), 1u);
}

}  // namespace
}  // namespace tolvek::test
