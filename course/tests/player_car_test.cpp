// Stunts: slow motion, handing the camera over and back, the flown camera and
// the viewpoint chain.
#include "course/player_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "course/stunt_camera_follow.h"
#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "log_lines.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

using engine::Vec3;

// A vehicle with player_Car, the driving camera with the package's controller
// and a switched-off SmoothFollow1, three viewpoints and two stunt volumes.
struct StuntScene {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  player_Car* car = nullptr;
  engine::SceneObject* camera = nullptr;
  vehicle::VehicleCamera* driving = nullptr;
  SmoothFollow1* follow = nullptr;
  engine::Collider* startVolume = nullptr;
  engine::Collider* endVolume = nullptr;

  StuntScene() {
    // The time scale is static and so outlives any one scene. It is set to 1 here and again in the
    // destructor, because a test may end in slow motion and the next would inherit 0.3.
    engine::Time::setTimeScale(1);
    engine::Scene& s = e.scene();
    truck = &s.create("Truck");
    // SmoothFollow1 finds its target by this tag, as the last test below shows.
    truck->tag = "Player";
    car = &truck->addComponent<player_Car>();

    camera = &s.create("rccam");
    camera->transform.setPosition({0, 8, -24});
    driving = &camera->addComponent<vehicle::VehicleCamera>();
    driving->target = &truck->transform;
    follow = &camera->addComponent<SmoothFollow1>();
    // Starts switched off so that the hand-over is visible: a stunt start has to turn it on and
    // the driving camera off.
    follow->setEnabled(false);
    car->Player_Car_Camera = camera;

    // The order matters: switcher 0 flies the camera to the first point and switcher 1 to the
    // second. All three stand 20 m out from the origin, where the truck is, at a height of 5 m.
    car->stunt_point_One = &point("PointOne", {20, 5, 0});
    car->Stunt_Point_Two = &point("PointTwo", {0, 5, 20});
    car->Stunt_Point_Three = &point("PointThree", {-20, 5, 0});
    // Both volumes lie on the truck's +z axis, far enough away that a standing truck never touches
    // them. Most tests therefore call onTriggerEnter themselves, and the last PlayerCarTest drives
    // through them.
    startVolume = &volume("StuntStart", "start_stunt", {0, 0, 100});
    endVolume = &volume("StuntEnd", "End_stunt", {0, 0, 200});
    e.frame(1.0 / 60);  // the first frame resets checker and switcher
  }
  ~StuntScene() { engine::Time::setTimeScale(1); }

  engine::SceneObject& point(const char* name, Vec3 at) {
    engine::SceneObject& p = e.scene().create(name);
    p.transform.setPosition(at);
    return p;
  }
  engine::Collider& volume(const char* name, const char* tag, Vec3 at) {
    engine::SceneObject& v = e.scene().create(name);
    v.tag = tag;
    v.transform.setPosition(at);
    auto& box = v.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {10, 10, 2};
    return box;
  }
  Vec3 cameraAt() const { return camera->transform.position(); }
};

TEST(PlayerCarTest, StuntStartSlowsTimeAndHandsTheCameraToTheStunt) {
  StuntScene s;
  s.car->onTriggerEnter(*s.startVolume);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_TRUE(s.car->checker);
  EXPECT_FALSE(s.driving->enabled());
  EXPECT_TRUE(s.follow->enabled());

  s.car->onTriggerEnter(*s.startVolume);  // a second entry repeats the same steps
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_TRUE(s.car->checker);

  s.car->onTriggerEnter(*s.endVolume);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(s.car->checker);
  EXPECT_TRUE(s.driving->enabled());
  EXPECT_FALSE(s.follow->enabled());
  // No frame has run since the start, so this step from 0 to 1 comes from the end volume alone and
  // not from the timed sequence.
  EXPECT_EQ(s.car->switcher, 1);
}

TEST(PlayerCarTest, StuntEndAdvancesTheViewpointModThreeEvenWithoutAStunt) {
  struct Case {
    int before, after;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
    SCOPED_TRACE(c.before);
    StuntScene s;
    // Neither 1 nor the stunt's 0.3, so the return to full speed shows even though no stunt was
    // started.
    engine::Time::setTimeScale(0.5f);
    // Has to follow the scene's construction, whose first frame resets switcher.
    s.car->switcher = c.before;
    s.car->onTriggerEnter(*s.endVolume);
    EXPECT_EQ(s.car->switcher, c.after);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(s.car->checker);
  }
}

TEST(PlayerCarTest, OtherVolumesChangeNothing) {
  StuntScene s;
  engine::Collider& other = s.volume("Goal", "start_stunt ", {0, 0, 300});  // near miss: trailing space
  s.car->onTriggerEnter(other);
  // Differs from the real tag "End_stunt" in the case of one letter: tags must match exactly.
  other.object().tag = "end_stunt";
  s.car->onTriggerEnter(other);
  EXPECT_FALSE(s.car->checker);
  EXPECT_EQ(s.car->switcher, 0);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(s.driving->enabled());
}

TEST(PlayerCarTest, CameraMovesTowardsTheViewpointByThreeTimesTheFrameTimeAndFacesTheVehicle) {
  struct Case {
    const char* name;
    float timeScale;
    double frame;  // real s
    float factor;  // expected share of the remaining distance
  };
  // The share is 3 x frame x time scale: 3 x 1/60 x 0.3 = 0.015 in slow motion, and 3 x 1/3 x 1 =
  // 1 for the long frame, which puts the camera right on the viewpoint.
  const Case cases[] = {
      {"slow motion at 60 fps", 0.3f, 1.0 / 60, 0.015f},
      {"full speed, long frame: clamped", 1, 1.0 / 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StuntScene s;
    s.car->onTriggerEnter(*s.startVolume);
    // Set after the stunt start, which would otherwise overwrite it with 0.3.
    engine::Time::setTimeScale(c.timeScale);
    // Read back rather than taken from the constructor, since the driving camera has already had a
    // frame in which it could move.
    const Vec3 from = s.cameraAt();
    s.e.frame(c.frame);
    const Vec3 expected = from + (Vec3{20, 5, 0} - from) * c.factor;
    EXPECT_NEAR(distance(s.cameraAt(), expected), 0, 1e-4f);
    const Vec3 toTruck = (s.truck->transform.position() - s.cameraAt()).normalized();
    // A dot product above 0.9999 allows less than one degree between the view direction and the
    // truck.
    EXPECT_GT(dot(s.camera->transform.forward(), toTruck), 0.9999f);
    EXPECT_NEAR(s.camera->transform.right().y, 0, 1e-5f) << "world up stays up";
  }
}

TEST(PlayerCarTest, ViewpointsChangeEvery065SecondsOfGameTime) {
  StuntScene s;
  s.car->onTriggerEnter(*s.startVolume);
  // Read after the stunt start, so the scale is already 0.3 and the coming frame adds 0.3 / 60 =
  // 0.005 s of game time.
  const double firstStep =
      engine::Time::time() + engine::Time::timeScale() / 60.0;  // the next frame starts the chain

  struct Change {
    int to;
    double at;  // scaled time
  };
  std::vector<Change> changes;
  int last = s.car->switcher;
  double closestToTwo = 1e9;
  bool approachedTwo = true;
  // The loop is bounded by game time: 2.65 s at 0.005 s a frame is about 530 frames. The extra
  // 0.05 s takes up the frames by which each change may come late.
  while (engine::Time::time() < firstStep + 4 * 0.65 + 0.05) {  // four phases
    s.e.frame(1.0 / 60);
    if (s.car->switcher != last) {
      changes.push_back({s.car->switcher, engine::Time::time()});
      last = s.car->switcher;
      // Viewpoint 1 is visited twice in four phases, so the closest distance is forgotten at each
      // change and each visit is judged by itself.
      closestToTwo = 1e9;
    }
    if (s.car->switcher == 1) {
      const double d = distance(s.cameraAt(), s.car->Stunt_Point_Two->transform.position());
      // Stays false after a single frame that fails to get closer; the huge starting distance lets
      // the first frame of a visit pass.
      approachedTwo = approachedTwo && d < closestToTwo;
      closestToTwo = d;
    }
  }
  ASSERT_EQ(changes.size(), 4u) << "each hand-over happens once, at the first sequence of the phase";
  const int order[] = {1, 2, 0, 1};
  const double frameStep = 0.3 / 60;
  double phaseStart = firstStep;
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(changes[i].to, order[i]);
    EXPECT_GE(changes[i].at, phaseStart + 0.65 - 1e-6);
    // Back on viewpoint 0 the next chain starts a frame later, in the following camera step.
    EXPECT_LT(changes[i].at, phaseStart + 0.65 + 2 * frameStep + 1e-6);
    // Measures the next phase from the change actually seen, so the lateness of one phase does not
    // add up in the limits of the following ones.
    phaseStart = changes[i].at;
  }
  EXPECT_TRUE(approachedTwo) << "on viewpoint 1 the camera closes in on it every frame";
}

TEST(PlayerCarTest, SequencesStillWaitingWhenTheStuntEndsRunOutAtViewpointZero) {
  StuntScene s;
  s.car->onTriggerEnter(*s.startVolume);
  // Real seconds: 0.7 s of game time at scale 0.3, past the first change at 0.65 s and well short
  // of the second at about 1.3 s.
  s.e.runFor(0.7 / 0.3);  // into the second phase
  ASSERT_EQ(s.car->switcher, 1);
  s.car->onTriggerEnter(*s.endVolume);
  EXPECT_EQ(s.car->switcher, 2);
  s.driving->setEnabled(false);  // hold the package's controller off to see who moves the camera
  const Vec3 parked = s.cameraAt();
  // The end volume has put the scale back to 1, so this is three seconds of game time, longer than
  // four phases. The waiting sequence moves 2 on to 0, and no new one may start there.
  s.e.runFor(3);
  EXPECT_EQ(s.car->switcher, 0);
  EXPECT_EQ(s.cameraAt(), parked) << "the stunt no longer flies the camera";
}

TEST(PlayerCarTest, ViewpointLeftByAStuntEndHoldsForTheWholeNextStunt) {
  StuntScene s;
  s.car->onTriggerEnter(*s.endVolume);  // no stunt: 0 -> 1, nothing waiting
  s.car->onTriggerEnter(*s.startVolume);
  // More than seven phases long, so a sequence started from viewpoint 1 would have shown itself by
  // now.
  s.e.runFor(5 / 0.3);  // five seconds of game time
  EXPECT_EQ(s.car->switcher, 1);
  // Each frame leaves 0.985 of the distance. After about 1000 frames that is less than a
  // millionth, so a start tens of metres away ends well within a millimetre.
  EXPECT_LT(distance(s.cameraAt(), s.car->Stunt_Point_Two->transform.position()), 1e-3f);
}

TEST(PlayerCarTest, WithoutADrivingCameraTheStuntStillSlowsTime) {
  StuntScene s;
  s.car->Player_Car_Camera = nullptr;
  s.car->onTriggerEnter(*s.startVolume);
  EXPECT_TRUE(s.car->checker);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  s.e.runFor(1);  // the camera step has nothing to fly
  s.car->onTriggerEnter(*s.endVolume);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

// Long stunts over uneven frames and a change of time scale: the viewpoint
// keeps cycling with never more than the one routine of the sequence alive.
TEST(PlayerCarTest, TheViewpointSequenceRunsOneRoutineAtATime) {
  StuntScene s;
  s.car->onTriggerEnter(*s.startVolume);
  int changes = 0;
  for (int i = 0; i < 3000; ++i) {
    // Changes the scale while a phase is under way; from here a phase takes about 0.93 real
    // seconds instead of 2.2.
    if (i == 1500) engine::Time::setTimeScale(0.7f);
    const int before = s.car->switcher;
    s.e.frame(i % 11 == 5 ? 1.0 / 20 : 1.0 / 60);
    changes += s.car->switcher != before;
    ASSERT_LE(s.e.routines().size(), 1u) << "frame " << i;
  }
  // The run covers roughly 8.9 s of game time at 0.3 and 20.7 s at 0.7, room for about 45 phases
  // of 0.65 s. The limit of 30 leaves slack for waits that end on a later frame.
  EXPECT_GT(changes, 30);
}

// Switched off while the sequence waits on viewpoint 0, the vehicle's
// routines end; switched back on, the camera step starts the sequence afresh.
TEST(PlayerCarTest, TheSequenceStartsAgainAfterTheVehicleIsSwitchedOffAndOn) {
  StuntScene s;
  s.car->onTriggerEnter(*s.startVolume);
  s.e.runFor(0.3 / 0.3);  // within the first phase
  ASSERT_EQ(s.car->switcher, 0);
  ASSERT_EQ(s.e.routines().size(), 1u);
  s.truck->setActive(false);
  s.e.frame(1.0 / 60);
  EXPECT_EQ(s.e.routines().size(), 0u);
  s.truck->setActive(true);
  // Again 0.7 s of game time, one phase and a little more. The change is reached only if the new
  // sequence starts promptly after the vehicle is back on.
  s.e.runFor(0.7 / 0.3);
  EXPECT_EQ(s.car->switcher, 1);
}

TEST(PlayerCarTest, DrivingThroughTheVolumesStartsAndEndsTheStunt) {
  StuntScene s;
  auto& body = s.truck->addComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  s.truck->addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7};
  // At 60 m/s the truck covers about 1 m a frame, while truck and volume overlap over 9 m of
  // travel (7 + 2), so a step cannot jump across the volume.
  body.setVelocity({0, 0, 60});

  while (s.truck->transform.position().z < 150) s.e.frame(1.0 / 60);
  EXPECT_TRUE(s.car->checker);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_FALSE(s.driving->enabled());
  while (s.truck->transform.position().z < 250) s.e.frame(1.0 / 60);
  EXPECT_FALSE(s.car->checker);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(s.driving->enabled());
}

TEST(SmoothFollow1Test, FindsThePlayerOnceThereIsOne) {
  engine::Engine e;
  auto& follow = e.scene().create("rccam").addComponent<SmoothFollow1>();
  e.frame(1.0 / 60);
  EXPECT_EQ(follow.target, nullptr);

  engine::SceneObject& truck = e.scene().create("Truck");
  truck.tag = "Player";
  e.frame(1.0 / 60);
  EXPECT_EQ(follow.target, &truck.transform);

  engine::SceneObject& other = e.scene().create("Other");
  other.tag = "Player";
  // Leaves the second object as the only active player, so a follower that searched again would
  // have a reason to change its target.
  truck.setActive(false);
  e.frame(1.0 / 60);
  EXPECT_EQ(follow.target, &truck.transform) << "a target once found is kept";
}

}  // namespace
}  // namespace course
