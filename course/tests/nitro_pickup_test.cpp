// Nitro pickups: the push, hiding the sprite, the shared flag and the widening
// of the main camera's view.
#include "course/nitro_pickup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "log_lines.h"

namespace course {
namespace {

using engine::Vec3;
using Lines = std::vector<std::string>;

// A nitro pickup at the origin, the main camera at 60 degrees, and a
// weightless vehicle inside the pickup: a root with the rigid body and its
// collider on a child object.
struct NitroScene {
  // Declared before the engine, so it is attached first and destroyed last: lines written while
  // the engine is torn down still have a live listener.
  test_support::LogLines log;
  engine::Engine e;
  engine::SceneObject* pickup = nullptr;
  nos* nitro = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::Collider* hull = nullptr;

  explicit NitroScene(float pickupYaw = 0, const char* rootTag = "Player") {
    // The flag is static and outlives a scene. Clearing it here and in the destructor keeps one
    // test's pickup from starting a widening in the next.
    nos::NOS = false;
    engine::Scene& s = e.scene();
    engine::SceneObject& cam = s.create("Main Camera");
    cam.tag = "MainCamera";
    camera = &cam.addComponent<engine::Camera>();

    pickup = &s.create("Nitro");
    pickup->transform.setEulerAngles({0, pickupYaw, 0});
    auto& volume = pickup->addComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    // The box is centred on the origin, where the vehicle is created, so a scene starts with the
    // hull inside it. Poses at z = 50 or 500 are well clear.
    volume.size = {6, 6, 6};
    sprite = &pickup->addComponent<engine::SpriteRenderer>();
    nitro = &pickup->addComponent<nos>();
    // With the view at 60 this leaves a gap of 30 degrees, which the widening tests build their
    // numbers on.
    nitro->Max = 90;

    truck = &s.create("Truck");
    truck->tag = rootTag;
    body = &truck->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    body->setMass(9000);
    // The hull itself carries no tag. The pickup has to go from the collider to the object above
    // it, which holds both the tag and the body.
    engine::SceneObject& hullObject = s.create("Hull", truck);
    auto& box = hullObject.addComponent<engine::BoxCollider>();
    hull = &box;
  }
  ~NitroScene() { nos::NOS = false; }

  // Frames of one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) e.frame(0.02);
  }
  // Takes the vehicle out of the pickup and brings it back, velocity kept.
  void driveThroughAgain() {
    // Two steps outside let the physics report the exit before the return, so that coming back
    // counts as a new entry. At 12 m/s the vehicle drifts only about 0.5 m meanwhile.
    body->setPose({0, 0, 50}, {});
    steps(2);
    body->setPose({0, 0, 0}, {});
    steps(3);
  }
};

TEST(NosTest, PushIsTwelveMetresPerSecondAlongThePickupsForward) {
  struct Case {
    const char* name;
    float yaw;   // pickup heading (deg)
    Vec3 after;  // vehicle velocity after the push, from 5 m/s along +z
  };
  // The 12 m/s is added to the velocity the vehicle already has: 5 + 12 = 17 forwards, 5 - 12 = -7
  // backwards, and across it fills x while z stays 5.
  const Case cases[] = {
      {"pickup facing the way the vehicle goes", 0, {0, 0, 17}},
      {"pickup placed backwards brakes", 180, {0, 0, -7}},
      {"pickup facing across", 90, {12, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NitroScene s(c.yaw);
    s.body->setVelocity({0, 0, 5});
    s.steps(3);
    const Vec3 v = s.body->velocity();
    EXPECT_NEAR(v.x, c.after.x, 1e-3f);
    EXPECT_NEAR(v.y, c.after.y, 1e-3f);
    EXPECT_NEAR(v.z, c.after.z, 1e-3f);
    EXPECT_TRUE(nos::NOS);
    EXPECT_FALSE(s.sprite->enabled);
    EXPECT_TRUE(s.pickup->getComponent<engine::BoxCollider>()->enabled()) << "the volume stays";
    // The prefix match is case-sensitive, so the widening's "NOS :" lines are not counted here.
    // The first line names the object above the collider; the bare "Nos" comes only when that
    // object is tagged Player.
    EXPECT_EQ(s.log.startingWith("Nos"), (Lines{"Nos :Truck (SceneObject)", "Nos"}));
  }
}

TEST(NosTest, DrivingThroughTwicePushesTwice) {
  NitroScene s;
  s.steps(3);
  ASSERT_NEAR(s.body->velocity().z, 12, 1e-3f);
  s.driveThroughAgain();
  EXPECT_NEAR(s.body->velocity().z, 24, 1e-3f);
  // Two lines for each pass, the named one and the bare one.
  EXPECT_EQ(s.log.startingWith("Nos").size(), 4u);
}

TEST(NosTest, AVehicleWithSeveralCollidersIsPushedOncePerPass) {
  NitroScene s;
  // Now two colliders of one vehicle enter in the same pass. A push for each of them would give 24
  // after the first pass instead of 12.
  s.e.scene().create("Axles", s.truck).addComponent<engine::BoxCollider>();
  s.steps(3);
  EXPECT_NEAR(s.body->velocity().z, 12, 1e-3f);
  s.driveThroughAgain();
  EXPECT_NEAR(s.body->velocity().z, 24, 1e-3f) << "leaving lets the next pass push again";
}

TEST(NosTest, ARootNotTaggedPlayerIsOnlyLogged) {
  NitroScene s(0, "Crate");
  s.body->setVelocity({0, 0, 5});
  s.steps(3);
  EXPECT_NEAR(s.body->velocity().z, 5, 1e-4f);
  EXPECT_FALSE(nos::NOS);
  EXPECT_TRUE(s.sprite->enabled);
  EXPECT_EQ(s.log.startingWith("Nos"), (Lines{"Nos :Truck (SceneObject)"}));
  EXPECT_TRUE(s.log.startingWith("NOS").empty());
}

TEST(NosTest, APlayerRootWithoutARigidBodyStillHidesTheSpriteAndStartsTheWidening) {
  NitroScene s;
  engine::SceneObject& walker = s.e.scene().create("Walker");
  walker.tag = "Player";
  engine::SceneObject& feet = s.e.scene().create("Feet", &walker);
  // The handler is called directly and no frame runs, so the truck that also sits in the volume
  // adds no push and no log lines.
  s.nitro->onTriggerEnter(feet.addComponent<engine::BoxCollider>());
  EXPECT_TRUE(nos::NOS);
  EXPECT_FALSE(s.sprite->enabled);
  EXPECT_EQ(s.log.startingWith("Nos"), (Lines{"Nos :Walker (SceneObject)", "Nos"}));
}

TEST(NosTest, AColliderOnAnObjectWithoutAParentIsIgnored) {
  NitroScene s;
  engine::SceneObject& loose = s.e.scene().create("Loose");
  loose.tag = "Player";
  // The tag on the collider's own object does not count: without a parent the handler stops before
  // its first log line.
  s.nitro->onTriggerEnter(loose.addComponent<engine::BoxCollider>());
  EXPECT_FALSE(nos::NOS);
  EXPECT_TRUE(s.sprite->enabled);
  EXPECT_TRUE(s.log.startingWith("Nos").empty());
}

TEST(NosTest, WideningStepsTowardsMaxAndSnapsBackTo60) {
  NitroScene s;
  s.body->setPose({0, 0, 500}, {});  // away from the pickup
  // Setting the flag by hand starts the widening without an entry, so the sprite and the push play
  // no part.
  nos::NOS = true;
  s.e.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(s.camera->fieldOfView, 60.3f);  // 60 + 30 x 0.01
  // The view moves with the old t and t grows afterwards, by a tenth of the frame time. Otherwise
  // the first step would be about 0.35 degrees, not 0.3.
  EXPECT_FLOAT_EQ(s.nitro->t, 0.01f + (1.0f / 60) * 0.1f);
  s.e.frame(1.0 / 60);
  // Each line shows the view before that frame's step, hence 60 first and 60.3 second.
  EXPECT_EQ(s.log.startingWith("NOS :"), (Lines{"NOS :60", "NOS :60.3"}));

  double lastFov = s.camera->fieldOfView;
  double ended = -1;
  for (int i = 0; i < 60 * 12 && ended < 0; ++i) {
    s.e.frame(1.0 / 60);
    if (!nos::NOS)
      ended = engine::Time::time();
    else {
      ASSERT_GE(s.camera->fieldOfView, lastFov);  // may rest a frame or two a float step below Max
      lastFov = s.camera->fieldOfView;
    }
  }
  ASSERT_GT(ended, 0) << "the widening ends";
  EXPECT_GT(ended, 4.0);  // the gap closes below float resolution after about 5 s
  // From 0.01 at 0.1 a second, t needs (1 - 0.01) / 0.1 = 9.9 s to reach 1, where one step covers
  // the whole gap.
  EXPECT_LT(ended, 9.9);  // and t reaches 1 at the latest then
  EXPECT_FLOAT_EQ(s.camera->fieldOfView, 60);
  EXPECT_GT(s.nitro->t, 0.4f);
}

TEST(NosTest, WideningEndsAtOnceWhenTheViewIsAlreadyAtOrPastMax) {
  struct Case {
    float fov;
    int max;
  };
  // One view past its Max and one exactly at it. Both must end in the first frame and return to
  // 60, not to the view they started with.
  for (const Case c : {Case{70, 65}, Case{60, 60}}) {
    SCOPED_TRACE(c.max);
    NitroScene s;
    s.body->setPose({0, 0, 500}, {});
    s.camera->fieldOfView = c.fov;
    s.nitro->Max = c.max;
    nos::NOS = true;
    s.e.frame(1.0 / 60);
    EXPECT_FALSE(nos::NOS);
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, 60);
    EXPECT_EQ(s.log.startingWith("NOS :").size(), 1u);
  }
}

TEST(NosTest, FactorKeepsWhatItReachedSoALaterWideningIsQuicker) {
  NitroScene s;
  s.body->setPose({0, 0, 500}, {});
  auto framesToWiden = [&] {
    nos::NOS = true;
    int frames = 0;
    // The cap makes a widening that does not end fail the test instead of hanging it.
    while (nos::NOS && frames < 2000) {
      s.e.frame(1.0 / 60);
      ++frames;
    }
    return frames;
  };
  const int first = framesToWiden();
  const float reached = s.nitro->t;
  // The view has snapped back to 60, so the distance is the same as before; only the larger t
  // makes this run shorter.
  const int second = framesToWiden();
  EXPECT_LT(second, first);
  EXPECT_GT(s.nitro->t, reached) << "t goes on from where it was";

  // With t at 1 the first step goes from 60 straight to 90, and the widening ends in that same
  // frame.
  s.nitro->t = 1;
  EXPECT_EQ(framesToWiden(), 1);
}

TEST(NosTest, WithoutAMainCameraTheWideningWaits) {
  NitroScene s;
  s.body->setPose({0, 0, 500}, {});
  // The camera still exists but is no longer found by its tag. The widening must then keep both
  // the flag and t as they are, rather than end or advance unseen.
  s.camera->object().tag = "Untagged";
  nos::NOS = true;
  s.e.runFor(1);
  EXPECT_TRUE(nos::NOS);
  EXPECT_FLOAT_EQ(s.nitro->t, 0.01f);
  EXPECT_TRUE(s.log.startingWith("NOS").empty());
}

}  // namespace
}  // namespace course
