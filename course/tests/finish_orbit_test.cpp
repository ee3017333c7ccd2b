// The orbit camera: fixing the centre, the turn rate and its direction.
#include "course/finish_orbit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace course {
namespace {

using engine::Vec3;

constexpr Vec3 kTarget{10, 2, 5};
constexpr float kRadius = 12;  // m, camera starts due -z of the target
constexpr float kRise = 3;     // m above the target

struct OrbitScene {
  engine::Engine e;
  engine::SceneObject* target = nullptr;
  engine::SceneObject* cam = nullptr;
  camorbit* orbit = nullptr;

  explicit OrbitScene(float speedMod = 0.9f) {
    engine::Time::setTimeScale(1);
    target = &e.scene().create("Truck");
    target->transform.setPosition(kTarget);
    cam = &e.scene().create("OrbitCam");
    cam->transform.setPosition(kTarget + Vec3{0, kRise, -kRadius});
    orbit = &cam->addComponent<camorbit>();
    orbit->target = target;
    orbit->speedMod = speedMod;
  }
  ~OrbitScene() { engine::Time::setTimeScale(1); }

  // Where the camera should be after turning `degrees` about +y through the target.
  static Vec3 expectedAfter(float degrees) {
    const float a = degrees * engine::kDegToRad;
    return kTarget + Vec3{-kRadius * std::sin(a), kRise, -kRadius * std::cos(a)};
  }
};

TEST(CamorbitTest, FixesTheCentreOnTheFirstFrameAndKeepsFacingIt) {
  OrbitScene s;
  s.e.frame(1.0 / 60);
  EXPECT_EQ(s.orbit->point, kTarget);
  s.e.runFor(3);
  const Vec3 toCentre = (kTarget - s.cam->transform.position()).normalized();
  EXPECT_GT(dot(s.cam->transform.forward(), toCentre), 0.9999f);
  const Vec3 offset = s.cam->transform.position() - kTarget;
  EXPECT_NEAR(std::hypot(offset.x, offset.z), kRadius, 1e-3f);
  EXPECT_NEAR(offset.y, kRise, 1e-4f);
}

TEST(CamorbitTest, TurnsTwentyTimesSpeedModDegreesPerSecondOfGameTime) {
  struct Case {
    const char* name;
    float speedMod;
    float timeScale;
    float degrees;  // after one real second
  };
  const Case cases[] = {
      {"default", 0.9f, 1, 18},           {"faster", 2, 1, 40},
      {"reversed", -0.9f, 1, -18},        {"stopped by speedMod", 0, 1, 0},
      {"half time scale", 0.9f, 0.5f, 9}, {"time stands still", 0.9f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrbitScene s(c.speedMod);
    engine::Time::setTimeScale(c.timeScale);
    s.e.runFor(1);
    EXPECT_NEAR(distance(s.cam->transform.position(), OrbitScene::expectedAfter(c.degrees)), 0, 2e-3f);
  }
}

TEST(CamorbitTest, ATargetMovingLaterLeavesTheCentreWhereItWas) {
  OrbitScene s;
  s.e.frame(1.0 / 60);
  s.target->transform.setPosition({-40, 0, 30});
  s.e.runFor(1 - 1.0 / 60);
  EXPECT_EQ(s.orbit->point, kTarget);
  EXPECT_NEAR(distance(s.cam->transform.position(), OrbitScene::expectedAfter(18)), 0, 2e-3f);
}

TEST(CamorbitTest, WithoutATargetItCirclesTheGivenPoint) {
  OrbitScene s;
  s.orbit->target = nullptr;
  s.orbit->point = kTarget;
  s.e.runFor(1);
  EXPECT_NEAR(distance(s.cam->transform.position(), OrbitScene::expectedAfter(18)), 0, 2e-3f);
}

// On a camera under a turned parent, with the frame time, the time scale and
// speedMod changing: each frame ends exactly where Transform::rotateAround
// by the frame's turn would have put it.
TEST(CamorbitTest, EachFrameLandsToTheBitWhereRotateAroundWould) {
  OrbitScene s;
  engine::SceneObject& rig = s.e.scene().create("Rig");
  rig.transform.setPositionAndRotation({4, 1, -2}, engine::Quat::euler(0, 35, 10));
  s.cam->transform.setParent(&rig.transform);
  engine::SceneObject& twin = s.e.scene().create("Twin", &rig);
  s.e.frame(1.0 / 60);  // the first frame fixes the centre and faces it
  twin.transform.setLocalPositionAndRotation(s.cam->transform.localPosition(),
                                             s.cam->transform.localRotation());
  for (int i = 0; i < 120; ++i) {
    if (i == 40) engine::Time::setTimeScale(0.3f);
    if (i == 80) s.orbit->speedMod = -2;
    s.e.frame(i % 6 == 1 ? 2.0 / 60 : 1.0 / 60);
    twin.transform.rotateAround(s.orbit->point, Vec3::up(),
                                engine::Time::deltaTime() * 20 * s.orbit->speedMod);
    ASSERT_EQ(s.cam->transform.localPosition(), twin.transform.localPosition()) << "frame " << i;
    ASSERT_EQ(s.cam->transform.localRotation(), twin.transform.localRotation()) << "frame " << i;
  }
}

}  // namespace
}  // namespace course
