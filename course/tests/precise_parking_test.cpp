// Precise parking: the goal completes only once the vehicle has stood wholly
// inside the bay lines, nearly still and lined up with the bay, for the hold;
// the bay shows outside / inside / parked with the countdown. The level's score
// hears the arrival with the parking accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "course/level_score.h"
#include "course/parking_bar_script.h"
#include "course/parking_bay.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/slider.h"
#include "game_state.h"
#include "log_lines.h"

namespace course {
namespace {

using engine::Quat;
using engine::Vec3;
using test_support::GameState;

constexpr double kFrame = 1.0 / 60;
const Vec3 kBayCentre{0, 0, 30};

// A bay of the game's size (10 m x 14 m) heading along +z, and a weightless
// truck 2.4 m x 7 m far behind it, with no drag, so it keeps the pose and the
// velocity it is given.
struct PreciseScene {
  test_support::LogLines log;
  engine::Engine e;
  GameState state{e};
  engine::SceneObject* goal = nullptr;
  ParkingbarScript* script = nullptr;
  ParkingBay* bay = nullptr;
  LevelScore* score = nullptr;
  engine::MeshRenderer* paint = nullptr;
  engine::SceneObject* holdBar = nullptr;
  engine::Slider* holdSlider = nullptr;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;

  explicit PreciseScene(int storedMode = 1) {
    GameState::setInt("parking_mode", storedMode);
    engine::Scene& s = e.scene();
    goal = &s.create("Endpoint");
    goal->transform.setPosition(kBayCentre);
    auto& volume = goal->addComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {10, 4, 14};
    paint = &goal->addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{10, 0.06f, 14});
    bay = &goal->addComponent<ParkingBay>();
    bay->outline = paint;
    score = &goal->addComponent<LevelScore>();
    script = &goal->addComponent<ParkingbarScript>();
    script->bay = bay;
    script->score = score;
    holdBar = &s.create("ParkingBar");
    holdBar->setActive(false);
    holdSlider = &holdBar->addComponent<engine::Slider>();
    script->ParkingBar = holdBar;
    script->PBar = holdSlider;

    truck = &s.create("Truck");
    truck->tag = "Player";
    truck->transform.setPosition({0, 0, -40});
    body = &truck->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    truck->addComponent<engine::BoxCollider>().size = {2.4f, 2, 7};
    e.frame(kFrame);
    score->startClock();
  }

  // Puts the truck `offset` from the bay's centre, turned `yaw` degrees from its heading.
  void place(Vec3 offset, float yaw, Vec3 velocity = {}) {
    body->setPose(kBayCentre + offset, Quat::euler(0, yaw, 0));
    body->stop();
    body->setVelocity(velocity);
  }
  bool arrived() const { return script->coinsToStore() > 0; }  // paid on arrival, stored at completion
  void run(double seconds) { e.runFor(seconds, kFrame); }
};

struct Stance {
  const char* name;
  Vec3 offset;    // from the bay's centre (m)
  float yaw;      // from the bay's heading (deg)
  Vec3 velocity;  // (m/s)
  bool completes;
};

// Placed in the bay and left for three seconds: only a stance within every
// limit completes.
TEST(PreciseParkingTest, OnlyAStillAlignedVehicleWhollyInsideTheLinesCompletes) {
  const Stance stances[] = {
      {"aligned at rest", {0, 0, 0}, 0, {}, true},
      {"aligned, off centre but inside", {3.2f, 0, 3}, 0, {}, true},
      {"turned 8 degrees", {0, 0, 0}, 8, {}, true},
      {"creeping at 0.2 m/s", {0, 0, -2}, 0, {0, 0, 0.2f}, true},
      {"turned 90 degrees", {0, 0, 0}, 90, {}, false},
      {"turned 12 degrees", {0, 0, 0}, 12, {}, false},
      {"facing out of the bay", {0, 0, 0}, 180, {}, false},
      {"over a side line", {4.2f, 0, 0}, 0, {}, false},
      {"over the end line", {0, 0, 4}, 0, {}, false},
      {"drifting sideways at 0.4 m/s", {-2, 0, 0}, 0, {0.4f, 0, 0}, false},
  };
  for (const Stance& c : stances) {
    SCOPED_TRACE(c.name);
    PreciseScene p;
    p.place(c.offset, c.yaw, c.velocity);
    // The velocity is kept up each frame: left alone, a slow body would fall asleep and stop.
    for (double t = 0; t < 3; t += kFrame) {
      if (!p.body->isKinematic()) p.body->setVelocity(c.velocity);
      p.e.frame(kFrame);
    }
    EXPECT_EQ(p.arrived(), c.completes);
    EXPECT_EQ(p.body->isKinematic(), c.completes) << "the arrival freezes the vehicle";
    EXPECT_EQ(p.bay->state() == BayState::Parked, c.completes);
  }
}

TEST(PreciseParkingTest, RollingThroughTheBayAtThreeMetresASecondDoesNotComplete) {
  PreciseScene p;
  p.place({0, 0, -20}, 0, {0, 0, 3});  // through the 14 m bay and out the far side
  bool wasInside = false;
  for (double t = 0; t < 14; t += kFrame) {
    p.e.frame(kFrame);
    wasInside = wasInside || p.bay->state() == BayState::Inside;
    ASSERT_NE(p.bay->state(), BayState::Parked);
  }
  EXPECT_TRUE(wasInside) << "the bay saw the truck inside the lines on its way through";
  EXPECT_FALSE(p.arrived());
  EXPECT_EQ(p.bay->state(), BayState::Outside);
  EXPECT_TRUE(p.log.startingWith("Level ").empty()) << "nothing scored";
}

TEST(PreciseParkingTest, CompletesAfterTheHoldWithTheCountdownShown) {
  PreciseScene p;
  p.place({0, 0, 0}, 0);
  p.run(0.1);
  ASSERT_EQ(p.bay->state(), BayState::Parked);
  EXPECT_GT(p.bay->holdLeft(), 0.8f);
  EXPECT_LT(p.bay->holdLeft(), 1.0f);
  EXPECT_EQ(p.paint->color, ParkingBay::colourOf(BayState::Parked));
  EXPECT_TRUE(p.holdBar->activeSelf()) << "the goal's bar fills over the hold";
  EXPECT_NEAR(p.holdSlider->value(), 1 - p.bay->holdLeft(), 1e-4);
  p.run(0.8);
  EXPECT_FALSE(p.arrived()) << "0.9 s into the one-second hold";
  EXPECT_LT(p.bay->holdLeft(), 0.2f);
  p.run(0.2);
  EXPECT_TRUE(p.arrived());
  EXPECT_EQ(p.script->coinsToStore(), 300) << "then the arrival as in Arcade";
  EXPECT_TRUE(p.body->isKinematic());
  EXPECT_TRUE(p.score->finished());
  EXPECT_EQ(p.bay->holdLeft(), 0);
  EXPECT_FALSE(p.holdBar->activeSelf()) << "the bar goes with the arrival";
  const auto scored = p.log.startingWith("Level 0 parked");
  ASSERT_EQ(scored.size(), 1u);
  EXPECT_NE(scored[0].find("accuracy 100%"), std::string::npos) << scored[0];
}

TEST(PreciseParkingTest, MovingDuringTheHoldStartsItAgain) {
  PreciseScene p;
  p.place({0, 0, 0}, 0);
  p.run(0.7);
  p.body->setVelocity({0, 0, 1});  // nudged: no longer still
  p.run(0.1);
  EXPECT_EQ(p.bay->state(), BayState::Inside);
  EXPECT_EQ(p.paint->color, ParkingBay::colourOf(BayState::Inside));
  EXPECT_FALSE(p.holdBar->activeSelf());
  EXPECT_EQ(p.holdSlider->value(), 0);
  p.place({0, 0, 0}, 0);
  p.run(0.9);
  EXPECT_FALSE(p.arrived()) << "the hold counts from the new stop, not the first";
  p.run(0.2);
  EXPECT_TRUE(p.arrived());
}

TEST(PreciseParkingTest, ArcadeStillCompletesOnEntryWhateverTheStance) {
  PreciseScene p(/*storedMode=*/0);
  p.place({0, 0, 0}, 90, {0, 0, 3});
  p.run(0.1);
  EXPECT_TRUE(p.arrived());
  EXPECT_EQ(p.bay->state(), BayState::Parked);
  const auto scored = p.log.startingWith("Level 0 parked");
  ASSERT_EQ(scored.size(), 1u);
  EXPECT_EQ(scored[0].find("accuracy"), std::string::npos) << "Arcade has no accuracy";
}

TEST(PreciseParkingTest, TheModeOperationStoresTheChoice) {
  PreciseScene p(/*storedMode=*/0);
  p.script->setParkingMode(1);
  EXPECT_EQ(GameState::getInt("parking_mode"), 1);
  p.place({0, 0, 0}, 90);
  p.run(2);
  EXPECT_FALSE(p.arrived()) << "Precise from the call on";
  p.script->setParkingMode(7);
  EXPECT_EQ(GameState::getInt("parking_mode"), 1) << "any other value is Precise";
  p.script->setParkingMode(0);
  EXPECT_EQ(GameState::getInt("parking_mode"), 0);
}

TEST(ParkingBayTest, AccuracyFallsWithDistanceFromTheCentreAndTheTurn) {
  engine::Engine e;
  auto& o = e.scene().create("Bay");
  auto& bay = o.addComponent<ParkingBay>();
  // A 2 m x 6 m footprint: 4 m of room across, 4 m along.
  auto corners = [](float x, float z) {
    return std::vector<Vec3>{{x - 1, 0, z - 3}, {x + 1, 0, z - 3}, {x - 1, 0, z + 3}, {x + 1, 0, z + 3}};
  };
  EXPECT_FLOAT_EQ(bay.check(corners(0, 0), {}, {0, 0, 1}).accuracy, 1);
  EXPECT_NEAR(bay.check(corners(2, 0), {}, {0, 0, 1}).accuracy, 1 - 0.5f / 3, 1e-5);
  EXPECT_NEAR(bay.check(corners(0, -4), {}, {0, 0, 1}).accuracy, 1 - 1.0f / 3, 1e-5);
  const float fiveDegrees = 5 * engine::kPi / 180;
  const ParkingCheck turned = bay.check(corners(0, 0), {}, {std::sin(fiveDegrees), 0, std::cos(fiveDegrees)});
  EXPECT_TRUE(turned.aligned);
  EXPECT_NEAR(turned.accuracy, 1 - 0.5f / 3, 1e-4);
  EXPECT_FALSE(bay.check(corners(4.5f, 0), {}, {0, 0, 1}).inside);
  EXPECT_FALSE(bay.check({}, {}, {0, 0, 1}).inside) << "no footprint is never inside";
}

}  // namespace
}  // namespace course
