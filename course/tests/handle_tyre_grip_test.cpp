// Extra grip, downforce and the pull back to the ground.
#include "course/handle_tyre_grip.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"

namespace course {
namespace {

using engine::Vec3;
using Wheels = std::array<bool, 4>;  // rear-left, front-left, rear-right, front-right

// The positions follow the order given at `Wheels`, so the single-wheel sets cover the first and
// the last entry.
constexpr Wheels kNone{false, false, false, false};
constexpr Wheels kRearLeft{true, false, false, false};
constexpr Wheels kFrontRight{false, false, false, true};
constexpr Wheels kAll{true, true, true, true};
constexpr float kStep = 0.02f;  // s
constexpr float kMass = 2000;   // kg
constexpr float kG = 9.81f;     // m/s², the world's default gravity

// Grip on a body whose wheels the test sets.
class ScriptedGrip : public HandleTyreGrip {
 public:
  // Starts with all wheels down; a test may change it between frames, and the next ground count
  // picks it up.
  Wheels wheels = kAll;

 protected:
  // Stands in for the answer from a vehicle controller. It always holds a value, so the case of a
  // vehicle without a controller is tested on the real class further down.
  std::optional<Wheels> groundedWheels() const override { return wheels; }
};

// A weightless-by-gravity body in empty space: only the grip's forces move it.
struct GripScene {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  ScriptedGrip* grip = nullptr;

  // `yaw` turns the vehicle so that a test can tell its own axes from the world's. The time scale
  // is set first because it is shared by the whole process.
  explicit GripScene(float yaw = 0) {
    engine::Time::setTimeScale(1);
    truck = &e.scene().create("Truck");
    truck->transform.setEulerAngles({0, yaw, 0});
    body = &truck->addComponent<engine::Rigidbody>();
    body->setMass(kMass);
    // With gravity off, a velocity change in these tests can be compared directly with the grip's
    // own forces.
    body->setUseGravity(false);
    truck->addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7};
    grip = &truck->addComponent<ScriptedGrip>();
    // 0.025 s first: one physics step before the grip has started, and a
    // remainder that keeps every later frame of 0.02 s at exactly one step.
    e.frame(0.025);
  }
  ~GripScene() { engine::Time::setTimeScale(1); }

  // Turns a world direction into the vehicle's axes, where x is sideways and z is forward.
  Vec3 local(Vec3 world) const { return truck->transform.inverseTransformDirection(world); }
  // Velocity change of one physics step, in the vehicle's axes.
  Vec3 oneStep() {
    // Relies on the frame holding exactly one physics step, as arranged in the constructor; with
    // two steps the difference would be doubled.
    const Vec3 before = body->velocity();
    e.frame(kStep);
    return local(body->velocity() - before);
  }
};

// One wheel on the ground is enough to clear the air time. With none, it grows by scaled frame
// time: 12 frames of 1/60 s at half speed add 0.1 s, taking 0.2 to 0.3.
TEST(HandleTyreGripTest, CountsWheelsOnTheGroundAndTimeInTheAir) {
  struct Case {
    const char* name;
    Wheels wheels;
    int onGround;
    bool counting;  // air time grows
  };
  const Case cases[] = {
      {"all four", kAll, 4, false},
      {"only the rear-left", kRearLeft, 1, false},
      {"only the front-right", kFrontRight, 1, false},
      {"none", kNone, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GripScene s;
    s.grip->airTime = 0.2f;  // left over from an earlier jump
    s.grip->wheels = c.wheels;
    engine::Time::setTimeScale(0.5f);
    for (int i = 0; i < 12; ++i) s.e.frame(1.0 / 60);
    EXPECT_EQ(s.grip->tiresOnGround, c.onGround);
    EXPECT_NEAR(s.grip->airTime, c.counting ? 0.2f + 12 * 0.5f / 60 : 0, 1e-5f) << "scaled time";
  }
}

// Sideways speed is met by a force against it, and forward speed by a downward force that depends
// on its size but not its sign. One grounded wheel gives the same grip as four.
TEST(HandleTyreGripTest, GripFightsSlidingAndDownforceFollowsForwardSpeed) {
  struct Case {
    const char* name;
    float yaw;      // vehicle heading (deg)
    Vec3 velocity;  // in the vehicle's axes (m/s)
    float tireGrip, downforce;
    Wheels wheels;
    Vec3 change;  // expected velocity change of one step, vehicle's axes (m/s)
  };
  // 1000 * 140 * 0.02 * 0.02 / 2000 = 0.028, so sliding at 2 m/s loses 0.056 m/s in one step.
  const float grip = 1000 * 140 * kStep * kStep / kMass;  // per m/s of sliding
  // 55000 * 0.02 * 0.02 / 2000 = 0.011, so 10 m/s forwards or backwards adds 0.11 m/s downwards in
  // one step.
  const float press = 55000 * kStep * kStep / kMass;      // per m/s of forward speed
  const Case cases[] = {
      {"sliding right, one wheel down", 0, {2, 0, 0}, 1000, 55000, kRearLeft, {-2 * grip, 0, 0}},
      {"sliding left, turned vehicle", 90, {-3, 0, 0}, 1000, 55000, kAll, {3 * grip, 0, 0}},
      {"straight ahead: no grip force", 0, {0, 0, 10}, 1000, 55000, kAll, {0, -10 * press, 0}},
      {"backwards: the same downforce", 0, {0, 0, -10}, 1000, 55000, kAll, {0, -10 * press, 0}},
      {"at rest: nothing", 0, {0, 0, 0}, 1000, 55000, kAll, {0, 0, 0}},
      {"zero coefficients: nothing", 0, {2, 0, 10}, 0, 0, kAll, {0, 0, 0}},
      {"tuned coefficients",
       0,
       {1, 0, 4},
       500,
       20000,
       kFrontRight,
       {-500 * 140 * kStep * kStep / kMass, -4 * 20000 * kStep * kStep / kMass, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GripScene s(c.yaw);
    s.grip->tireGrip = c.tireGrip;
    s.grip->downforce = c.downforce;
    s.grip->wheels = c.wheels;
    s.body->setVelocity(s.truck->transform.transformDirection(c.velocity));
    s.e.frame(kStep);  // the ground count for the next step
    // The frame before has already let the forces change the velocity, so it is set again to give
    // the measured step the exact input.
    s.body->setVelocity(s.truck->transform.transformDirection(c.velocity));
    const Vec3 change = s.oneStep();
    EXPECT_NEAR(change.x, c.change.x, 1e-5f);
    EXPECT_NEAR(change.y, c.change.y, 1e-5f);
    EXPECT_NEAR(change.z, c.change.z, 1e-5f);
    // `xVel` and `zVel` hold the speeds read at the start of the step, before its forces act,
    // hence the comparison with the input and not with the result.
    EXPECT_NEAR(s.grip->xVel, c.velocity.x, 1e-4f);
    EXPECT_NEAR(s.grip->zVel, c.velocity.z, 1e-4f);
  }
}

// Both limits are strict. Below 0.3 s grip and downforce go on even with every wheel in the air,
// above it the pull replaces them, and at exactly 0.3 s neither acts.
TEST(HandleTyreGripTest, AfterThreeTenthsOfASecondInTheAirThePullTakesOver) {
  struct Case {
    float airTime;  // at the step (s)
    bool grip;      // grip and downforce act
    bool pull;      // the double-weight pull acts
  };
  for (const Case c : {Case{0.29f, true, false}, Case{0.3f, false, false}, Case{0.31f, false, true}}) {
    SCOPED_TRACE(c.airTime);
    GripScene s;
    s.grip->wheels = kNone;
    s.e.frame(kStep);
    // Set after the frame, because that frame's count would have added 0.02 s to an earlier value
    // and moved the case across the limit.
    s.grip->airTime = c.airTime;  // the count ran; the next step reads this
    s.body->setVelocity({2, 0, 10});
    const Vec3 change = s.oneStep();
    EXPECT_EQ(change.x < -1e-4f, c.grip);
    // The pull gives 2 * 9.81 * 0.02, about 0.39 m/s downwards in the step, against 0.11 m/s from
    // downforce at 10 m/s.
    EXPECT_NEAR(change.y, c.pull ? -2 * kG * kStep : c.grip ? -10 * 55000 * kStep * kStep / kMass : 0, 1e-4f);
  }
}

// Runs the air time up from zero instead of setting it, so the change from grip to pull and back
// goes through the component's own count.
TEST(HandleTyreGripTest, ALandingWheelEndsThePull) {
  GripScene s;
  s.grip->wheels = kNone;
  s.body->setVelocity({2, 0, 0});
  float x = 2;
  int gripSteps = 0;
  while (s.grip->airTime <= 0.3f) {
    const Vec3 change = s.oneStep();
    if (change.x < 0) ++gripSteps;
    // Kept after each step, so it ends as the sideways speed just before the first step of the
    // pull, which must leave it unchanged.
    x = s.body->velocity().x;
  }
  EXPECT_GE(gripSteps, 14);  // about 0.3 s of 0.02 s steps
  const Vec3 pulled = s.oneStep();
  EXPECT_NEAR(pulled.y, -2 * kG * kStep, 1e-4f);
  EXPECT_NEAR(s.body->velocity().x, x, 1e-5f) << "no grip during the pull";

  s.grip->wheels = kRearLeft;
  // The physics step in this frame still reads the old air time; the count that follows clears it.
  // Grip therefore shows in the next step, not in this one.
  s.e.frame(kStep);
  EXPECT_EQ(s.grip->airTime, 0);
  EXPECT_LT(s.oneStep().x, 0) << "grip is back";
}

TEST(HandleTyreGripTest, OnARealTruckInTheAirItFallsAtThreeTimesGravity) {
  engine::Engine e;
  engine::Time::setTimeScale(1);
  engine::SceneObject& truck = e.scene().create("Truck");
  truck.tag = "Player";
  truck.transform.setPosition({0, 200, 0});
  const vehicle::VehicleSettings settings;
  // The wheel children carry the names from the settings and are made before the controller runs;
  // entries with an empty name get no object.
  for (const vehicle::WheelSettings& w : settings.wheels)
    if (!w.object.empty()) e.scene().create(w.object, &truck);
  auto& body = truck.addComponent<engine::Rigidbody>();
  truck.addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7};
  auto& controller = truck.addComponent<vehicle::VehicleController>();
  controller.settings = settings;
  controller.playerInput = false;
  auto& grip = truck.addComponent<HandleTyreGrip>();

  e.runFor(0.4, kStep);
  ASSERT_GT(grip.airTime, 0.3f);
  EXPECT_EQ(grip.tiresOnGround, 0);
  // Measured from here because the first 0.4 s include the time before the pull set in, when the
  // fall is slower.
  const float before = body.velocity().y;
  e.runFor(0.2, kStep);
  const float fallen = before - body.velocity().y;
  EXPECT_NEAR(fallen, 3 * kG * 0.2f, 0.05f * 3 * kG * 0.2f);
}

// The ground's top is at y = 0, and the hull's underside starts at 1.4 - 0.8 = 0.6 m, which leaves
// room for the wheels to carry the truck. One second lets it drop and settle.
TEST(HandleTyreGripTest, OnARealTruckOnTheGroundAllWheelsCount) {
  engine::Engine e;
  engine::Time::setTimeScale(1);
  engine::SceneObject& ground = e.scene().create("Ground");
  ground.transform.setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().size = {200, 1, 200};
  engine::SceneObject& truck = e.scene().create("Truck");
  truck.transform.setPosition({0, 1.4f, 0});
  const vehicle::VehicleSettings settings;
  for (const vehicle::WheelSettings& w : settings.wheels)
    if (!w.object.empty()) e.scene().create(w.object, &truck);
  truck.addComponent<engine::Rigidbody>();
  truck.addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7};
  auto& controller = truck.addComponent<vehicle::VehicleController>();
  controller.settings = settings;
  controller.playerInput = false;
  auto& grip = truck.addComponent<HandleTyreGrip>();
  e.runFor(1);
  EXPECT_EQ(grip.tiresOnGround, 4);
  EXPECT_EQ(grip.airTime, 0);
}

// Without a controller there is no ground count to go by, so this must not be taken for a vehicle
// in the air: the velocity stays exactly as set and the air time stays at zero.
TEST(HandleTyreGripTest, WithoutAVehicleControllerItLeavesTheBodyAlone) {
  engine::Engine e;
  engine::SceneObject& crate = e.scene().create("Crate");
  auto& body = crate.addComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  crate.addComponent<engine::BoxCollider>();
  auto& grip = crate.addComponent<HandleTyreGrip>();
  body.setVelocity({2, 0, 10});
  e.runFor(1);
  EXPECT_EQ(body.velocity(), (Vec3{2, 0, 10}));
  EXPECT_EQ(grip.airTime, 0);
}

// The parts are added in three stages, with half a second after each of the first two, to show
// that the component keeps looking for what it lacks instead of giving up at its start.
TEST(HandleTyreGripTest, ABodyAndControllerAddedLaterAreTakenUp) {
  engine::Engine e;
  engine::Time::setTimeScale(1);
  engine::SceneObject& truck = e.scene().create("Truck");
  truck.transform.setPosition({0, 200, 0});
  auto& grip = truck.addComponent<HandleTyreGrip>();
  e.runFor(0.5, kStep);  // nothing to work on yet
  EXPECT_EQ(grip.airTime, 0);

  auto& body = truck.addComponent<engine::Rigidbody>();
  body.setUseGravity(false);  // only the grip's pull moves it
  truck.addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7};
  e.runFor(0.5, kStep);
  EXPECT_EQ(body.velocity(), (Vec3{0, 0, 0}));  // a body but no controller: still nothing

  auto& controller = truck.addComponent<vehicle::VehicleController>();
  // No wheel objects are made here; the air time has to grow all the same for the pull to begin.
  controller.playerInput = false;
  e.runFor(0.4, kStep);
  ASSERT_GT(grip.airTime, 0.3f);
  const float before = body.velocity().y;
  e.runFor(0.2, kStep);
  // Twice gravity and not three times, because the body's own gravity is off: about 3.9 m/s in 0.2
  // s.
  EXPECT_NEAR(before - body.velocity().y, 2 * kG * 0.2f, 0.05f * 2 * kG * 0.2f);
}

}  // namespace
}  // namespace course
