// The ten shipped vehicle models: they load, drive and stay upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "scenes/vehicle_factory.h"
#include "vehicle/vehicle_controller.h"

namespace {

// Reads the file anew on each call and returns its own copy, so a test must keep the vector alive
// while it holds a reference to a model.
std::vector<world::VehicleModel> shippedModels() {
  return world::loadVehicleModels(
      (std::filesystem::path(BY_SOURCE_DIR) / "assets" / "vehicles.json").string());
}

TEST(VehicleModels, TenModelsLoadWithDistinctNames) {
  const auto models = shippedModels();
  // The parameter ranges below run over indices 0 to 9 and index without a check, so they must
  // change together with this count.
  ASSERT_EQ(models.size(), 10u);
  for (size_t i = 0; i < models.size(); ++i)
    for (size_t j = i + 1; j < models.size(); ++j) EXPECT_NE(models[i].name, models[j].name);
}

struct Drive {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  vehicle::VehicleController* controller = nullptr;

  explicit Drive(const world::VehicleModel& model) {
    auto& ground = e.scene().create("Ground");
    // A box 1 high centred at -0.5 has its top at y = 0.
    ground.transform.setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().size = {2000, 1, 2000};
    truck = &scenes::buildVehicle(e.scene(), model);
    truck->transform.setPosition({0, 2.0f, 0});
    controller = truck->getComponent<vehicle::VehicleController>();
    // Set before the first frame, so that the runs depend on setInput() and not on a player's
    // controls.
    controller->playerInput = false;
    e.runFor(2);  // settle on the springs
  }
};

class VehicleModelDrive : public ::testing::TestWithParam<int> {};

// The lowest tilt of all 1200 frames is kept, so a truck that rolls over and lands on its wheels
// again still fails. The up vector's y is the cosine of the tilt: 0.5 means 60 degrees.
TEST_P(VehicleModelDrive, FullThrottleAndFullLockFor20SecondsStaysUpright) {
  const auto models = shippedModels();
  Drive d(models[static_cast<size_t>(GetParam())]);
  d.controller->setInput({1, 1, 0, false});
  float lowestUp = 1;
  for (int i = 0; i < 20 * 60; ++i) {
    d.e.frame(1.0 / 60);
    lowestUp = std::min(lowestUp, d.truck->transform.up().y);
  }
  EXPECT_GT(lowestUp, 0.5f) << models[static_cast<size_t>(GetParam())].name << " rolled over";
  // A truck that stands still would stay upright too, so the run counts only if it moves.
  EXPECT_GT(d.controller->speed(), 1.0f) << "it should still be driving round";
}

TEST_P(VehicleModelDrive, AcceleratesAndRestsOnAllFourCorners) {
  const auto models = shippedModels();
  Drive d(models[static_cast<size_t>(GetParam())]);
  // Checked after the two seconds of settling and before any throttle, which could lift a wheel.
  for (bool grounded : d.controller->wheelsGrounded()) EXPECT_TRUE(grounded);
  d.controller->setInput({1, 0, 0, false});
  d.e.runFor(8);
  // 6 m/s is 21.6 km/h, to be reached within 8 seconds from rest.
  EXPECT_GT(d.controller->speed(), 6.0f) << models[static_cast<size_t>(GetParam())].name;
}

INSTANTIATE_TEST_SUITE_P(Models, VehicleModelDrive, ::testing::Range(0, 10));

// The barriers as tools/make_courses.py builds them: the road's walls and the bridges' rails.
struct Barrier {
  float thickness, height;
};
constexpr Barrier kWall{0.8f, 1.5f}, kRail{0.6f, 1.4f};

// A deck ending at x = 0 in a barrier, with nothing under or beyond it.
struct BarrierDeck {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  vehicle::VehicleController* controller = nullptr;
  float restY = 0;

  // Heading towards the barrier by the angle (backwards: its rear towards it),
  // its near side 1.5 m from it, or its nearest corner when `fromCorner`.
  BarrierDeck(const world::VehicleModel& model, float angleDeg, float kmh, bool backwards = false,
              Barrier barrier = kWall, bool fromCorner = false) {
    auto& deck = e.scene().create("Deck");
    // Spans x from -40 to 0 with its top at y = 0, so a truck that gets over the barrier finds no
    // ground.
    deck.transform.setPosition({-20, -1, 0});
    deck.addComponent<engine::BoxCollider>().size = {40, 2, 400};
    auto& wall = e.scene().create("Barrier");
    // Half the thickness and height put the near face at x = 0 and the foot on the deck: the wall
    // fills x from 0 to 0.8 and y from 0 to 1.5.
    wall.transform.setPosition({barrier.thickness / 2, barrier.height / 2, 0});
    wall.addComponent<engine::BoxCollider>().size = {barrier.thickness, barrier.height, 400};
    truck = &scenes::buildVehicle(e.scene(), model);
    const float a = angleDeg * engine::kDegToRad;
    const engine::Vec3 size = model.body.size;
    // Distance from the centre to the leading point along x. A body 2 wide and 6 long at 30
    // degrees reaches 0.87 + 1.5 = 2.37 by its corner, so its centre starts at x = -3.87. Without
    // `fromCorner` half the width is used, here 1, which suits shallow angles.
    const float reach = fromCorner ? size.x / 2 * std::cos(a) + size.z / 2 * std::sin(a) : size.x / 2;
    truck->transform.setPositionAndRotation({-reach - 1.5f, 1.8f, -150},
                                            engine::Quat::euler(0, backwards ? 180 + angleDeg : angleDeg, 0));
    controller = truck->getComponent<vehicle::VehicleController>();
    controller->playerInput = false;
    e.runFor(1.5);  // settle on the springs
    // Taken at rest, before the speed is given, as the height that the climbing checks compare
    // with.
    restY = truck->transform.position().y;
    // Reversing turns the truck by 180 degrees and negates the speed, so it travels the same way
    // but with its rear leading. Dividing by 3.6 turns km/h into m/s: 30 becomes 8.33.
    truck->getComponent<engine::Rigidbody>()->setVelocity(truck->transform.forward() *
                                                          ((backwards ? -kmh : kmh) / 3.6f));
    controller->setInput({backwards ? -1.0f : 1.0f, 0, 0, false});
  }

  // The farthest towards the barrier of the body's four bottom corners.
  float farthestCorner(const world::VehicleModel& model) const {
    // Starts below any x on the deck, so the first corner replaces it. The corners are taken
    // through the truck's transform, so yaw, pitch and roll all count; a positive result means
    // that one is past the face.
    float most = -100;
    for (const float x : {-0.5f, 0.5f})
      for (const float z : {-0.5f, 0.5f})
        most = std::max(
            most, truck->transform.transformPoint({x * model.body.size.x, -0.2f, z * model.body.size.z}).x);
    return most;
  }
};

struct BarrierCase {
  float angleDeg, kmh;
};

class VehicleAgainstBarrier : public ::testing::TestWithParam<std::tuple<int, BarrierCase>> {};

// Wheels that ride up the barrier lift the body; a body that passes over it
// puts its centre past the barrier's face.
TEST_P(VehicleAgainstBarrier, StaysOnTheDeckSide) {
  const auto models = shippedModels();
  const auto& model = models[static_cast<size_t>(std::get<0>(GetParam()))];
  const BarrierCase c = std::get<1>(GetParam());
  BarrierDeck d(model, c.angleDeg, c.kmh);
  // Seconds until contact: only the sine part of the speed closes the 1.5 m gap. At 3 degrees and
  // 30 km/h that is 0.44 m/s, so 3.44 s; with 3 s more to push against the barrier the loop runs
  // 386 frames.
  const float toBarrier = 1.5f / std::sin(c.angleDeg * engine::kDegToRad) / (c.kmh / 3.6f);
  float mostX = -100, mostY = -100;
  for (int i = 0; i < static_cast<int>((toBarrier + 3) * 60); ++i) {
    // The peaks are taken on each frame, because a truck that climbs and drops back would look
    // fine at the end.
    d.e.frame(1.0 / 60);
    mostX = std::max(mostX, d.truck->transform.position().x);
    mostY = std::max(mostY, d.truck->transform.position().y);
  }
  const std::string what =
      model.name + " at " + std::to_string(c.angleDeg) + " deg, " + std::to_string(c.kmh) + " km/h";
  // Proves that contact came about. A body 2 wide starts with its centre at -2.5 and must get
  // beyond -1.5, or the checks below would pass for a truck that never arrived.
  EXPECT_GT(mostX, -model.body.size.x / 2 - 0.5f) << what << " never reached the barrier";
  EXPECT_LT(mostX, -0.5f) << what << " went onto or over the barrier";
  EXPECT_LT(mostY, d.restY + 0.3f) << what << " climbed the barrier";
  // Only the final pose counts here; 0.7 is a tilt of about 45 degrees.
  EXPECT_GT(d.truck->transform.up().y, 0.7f) << what << " ended on its side";
}

INSTANTIATE_TEST_SUITE_P(Models, VehicleAgainstBarrier,
                         ::testing::Combine(::testing::Range(0, 10),
                                            ::testing::Values(BarrierCase{3, 30}, BarrierCase{3, 60},
                                                              BarrierCase{20, 30}, BarrierCase{20, 60})));

// The name goes into the failure messages only; with spaces and commas it could not serve as a
// test name.
struct OverhangCase {
  float angleDeg, kmh;
  bool backwards;
  Barrier barrier;
  const char* name;
};

class OverhangAgainstBarrier : public ::testing::TestWithParam<std::tuple<int, OverhangCase>> {};

// Reversing at an angle leads with the overhang behind the rear axle, and a
// bridge's rail meets the axles at their lowest: no corner of the body may get
// past the barrier's face, over its top.
TEST_P(OverhangAgainstBarrier, NoCornerPassesOverIt) {
  const auto models = shippedModels();
  const auto& model = models[static_cast<size_t>(std::get<0>(GetParam()))];
  const OverhangCase c = std::get<1>(GetParam());
  // Measured from the corner, since at 30 degrees the corner reaches far beyond half the width and
  // would otherwise start too near the barrier or in it.
  BarrierDeck d(model, c.angleDeg, c.kmh, c.backwards, c.barrier, true);
  const float toBarrier = 1.5f / std::sin(c.angleDeg * engine::kDegToRad) / (c.kmh / 3.6f);
  float mostCorner = -100, mostY = -100, closest = 100;
  for (int i = 0; i < static_cast<int>((toBarrier + 3) * 60); ++i) {
    // Hold the speed as a driver easing back would, rather than running away in reverse.
    const float speed = std::fabs(d.controller->speed()) * 3.6f;
    // Throttle is cut at the target speed and returns below it. The speed is compared without its
    // sign, so the same test serves reversing; only the throttle's direction differs.
    d.controller->setInput({speed < c.kmh ? (c.backwards ? -1.0f : 1.0f) : 0.0f, 0, 0, false});
    d.e.frame(1.0 / 60);
    const float corner = d.farthestCorner(model);
    mostCorner = std::max(mostCorner, corner);
    closest = std::min(closest, -corner);
    mostY = std::max(mostY, d.truck->transform.position().y);
  }
  const std::string what = model.name + " " + c.name;
  // The leading corner has to come within 0.3 m of the face, and may pass it by less than 0.1 m,
  // which leaves room for a little give in the contact.
  EXPECT_GT(mostCorner, -0.3f) << what << " never reached the barrier";
  EXPECT_LT(mostCorner, 0.1f) << what << " reached over the barrier";
  EXPECT_LT(mostY, d.restY + 0.3f) << what << " climbed the barrier";
  EXPECT_GT(d.truck->transform.up().y, 0.7f) << what << " ended on its side";
}

// Ten models by six approaches make 60 tests, each with an engine of its own.
INSTANTIATE_TEST_SUITE_P(
    Models, OverhangAgainstBarrier,
    ::testing::Combine(::testing::Range(0, 10),
                       ::testing::Values(OverhangCase{10, 5, true, kWall, "reversing at 10 deg, 5 km/h"},
                                         OverhangCase{10, 15, true, kWall, "reversing at 10 deg, 15 km/h"},
                                         OverhangCase{30, 5, true, kWall, "reversing at 30 deg, 5 km/h"},
                                         OverhangCase{30, 15, true, kWall, "reversing at 30 deg, 15 km/h"},
                                         OverhangCase{20, 30, false, kRail, "into a rail at 20 deg, 30 km/h"},
                                         OverhangCase{30, 15, true, kRail,
                                                      "reversing into a rail at 30 deg"})));

}  // namespace
