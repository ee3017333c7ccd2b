// Trigger reports after each step: who hears what, and handlers that change the world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Writes down every report with the engine frame it came in.
class TriggerLog : public Behaviour {
  BY_BEHAVIOUR(TriggerLog)

 public:
  struct Event {
    bool enter;
    Collider* other;
    long long frame;
  };
  std::vector<Event> events;
  std::function<void(Collider&)> whenEntered;

  void onTriggerEnter(Collider& other) override {
    events.push_back({true, &other, Engine::current().timeState().frameCount});
    if (whenEntered) whenEntered(other);
  }
  void onTriggerExit(Collider& other) override {
    events.push_back({false, &other, Engine::current().timeState().frameCount});
  }
  int count(bool enter, const Collider* other) const {
    int n = 0;
    for (const Event& e : events) n += e.enter == enter && e.other == other;
    return n;
  }
};

enum class Shape { Box, Sphere, Capsule };

Collider& addShape(SceneObject& o, Shape shape) {
  switch (shape) {
    case Shape::Box:
      return o.addComponent<BoxCollider>();
    case Shape::Sphere:
      return o.addComponent<SphereCollider>();
    case Shape::Capsule: {
      auto& c = o.addComponent<CapsuleCollider>();
      c.direction = 0;
      return c;
    }
  }
  return o.addComponent<BoxCollider>();
}

// A static box of `size` at the origin.
SceneObject& makeVolume(Engine& e, Vec3 size, bool trigger) {
  SceneObject& v = e.scene().create("Volume");
  auto& box = v.addComponent<BoxCollider>();
  box.size = size;
  box.isTrigger = trigger;
  v.addComponent<TriggerLog>();
  return v;
}

// A weightless body at x = -5 gliding along +x at 5 m/s.
SceneObject& makeGlider(Engine& e, Shape shape, bool trigger) {
  SceneObject& o = e.scene().create("Glider");
  o.transform.setPosition({-5, 0, 0});
  addShape(o, shape).isTrigger = trigger;
  auto& body = o.addComponent<Rigidbody>();
  body.setUseGravity(false);
  body.setVelocity({5, 0, 0});
  o.addComponent<TriggerLog>();
  return o;
}

TEST(TriggerTest, CrossingIsReportedOnceEachWayToBothSides) {
  struct Case {
    const char* name;
    Shape shape;
    float halfLength;  // m, along x
    bool moverIsTrigger;
    bool volumeIsTrigger;
    bool kinematic;  // moved through its transform instead of by velocity
  };
  const Case cases[] = {
      {"box into volume", Shape::Box, 0.5f, false, true, false},
      {"sphere into volume", Shape::Sphere, 0.5f, false, true, false},
      {"capsule into volume", Shape::Capsule, 1, false, true, false},
      {"trigger box through a solid wall", Shape::Box, 0.5f, true, false, false},
      {"trigger sphere through a trigger", Shape::Sphere, 0.5f, true, true, false},
      {"kinematic box into volume", Shape::Box, 0.5f, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& volume = makeVolume(e, {2, 2, 2}, c.volumeIsTrigger);
    SceneObject& mover = makeGlider(e, c.shape, c.moverIsTrigger);
    auto& body = *mover.getComponent<Rigidbody>();
    body.setKinematic(c.kinematic);
    for (int i = 0; i < 150; ++i) {  // 3 s: from x = -5 to x = 10
      if (c.kinematic) mover.transform.setPosition({-5 + 5 * 0.02f * static_cast<float>(i + 1), 0, 0});
      e.frame(0.02);
    }
    EXPECT_NEAR(mover.transform.position().x, 10, 0.05f) << "a trigger never pushes";
    const auto& heardByVolume = volume.getComponent<TriggerLog>()->events;
    const auto& heardByMover = mover.getComponent<TriggerLog>()->events;
    Collider* moverCollider = mover.getComponent<Collider>();
    Collider* volumeCollider = volume.getComponent<Collider>();
    ASSERT_EQ(heardByVolume.size(), 2u);
    EXPECT_TRUE(heardByVolume[0].enter && heardByVolume[0].other == moverCollider);
    EXPECT_TRUE(!heardByVolume[1].enter && heardByVolume[1].other == moverCollider);
    ASSERT_EQ(heardByMover.size(), 2u);
    EXPECT_TRUE(heardByMover[0].enter && heardByMover[0].other == volumeCollider);
    EXPECT_TRUE(!heardByMover[1].enter && heardByMover[1].other == volumeCollider);
    // The mover (0.1 m per frame) touches the volume at x = -1 - h and clears it
    // at 1 + h; a report follows within two steps of the geometry.
    const double touches = (4 - c.halfLength) / 0.1, clears = (6 + c.halfLength) / 0.1;
    EXPECT_GE(static_cast<double>(heardByVolume[0].frame), touches - 0.01);
    EXPECT_LE(static_cast<double>(heardByVolume[0].frame), touches + 2.01);
    EXPECT_GE(static_cast<double>(heardByVolume[1].frame), clears - 0.01);
    EXPECT_LE(static_cast<double>(heardByVolume[1].frame), clears + 2.01);
  }
}

TEST(TriggerTest, BodyHearsAVolumeOncePerEntryWhileTheVolumeHearsEachCollider) {
  Engine e;
  SceneObject& volume = makeVolume(e, {3, 4, 4}, true);  // x from -1.5 to 1.5
  SceneObject& truck = e.scene().create("Truck");
  truck.transform.setPosition({-5, 0, 0});
  SceneObject& front = e.scene().create("Front", &truck);
  front.transform.setLocalPosition({1, 0, 0});
  Collider& frontBox = front.addComponent<BoxCollider>();
  front.addComponent<TriggerLog>();
  SceneObject& rear = e.scene().create("Rear", &truck);
  rear.transform.setLocalPosition({-1, 0, 0});
  Collider& rearBox = rear.addComponent<BoxCollider>();
  auto& body = truck.addComponent<Rigidbody>();
  body.setUseGravity(false);
  body.setVelocity({4, 0, 0});
  truck.addComponent<TriggerLog>();
  e.runFor(2.5, 0.02);  // x from -5 to 5: the whole truck goes through

  // Front enters at x = -3, rear at -1; front leaves at 1, rear at 3.
  const auto& v = volume.getComponent<TriggerLog>()->events;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(v[0].enter && v[0].other == &frontBox);
  EXPECT_TRUE(v[1].enter && v[1].other == &rearBox);
  EXPECT_TRUE(!v[2].enter && v[2].other == &frontBox);
  EXPECT_TRUE(!v[3].enter && v[3].other == &rearBox);

  Collider* volumeBox = volume.getComponent<Collider>();
  const auto& t = truck.getComponent<TriggerLog>()->events;
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(t[0].enter && t[0].other == volumeBox);
  EXPECT_EQ(t[0].frame, v[0].frame) << "enter with the first collider in";
  EXPECT_TRUE(!t[1].enter && t[1].other == volumeBox);
  EXPECT_EQ(t[1].frame, v[3].frame) << "exit with the last collider out";

  // A child collider's own object hears that collider's overlaps.
  const auto& f = front.getComponent<TriggerLog>()->events;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].frame, v[0].frame);
  EXPECT_EQ(f[1].frame, v[2].frame);
}

TEST(TriggerTest, SolidContactReportsNothing) {
  Engine e;
  SceneObject& floor = makeVolume(e, {10, 1, 10}, false);
  floor.transform.setPosition({0, -0.5f, 0});
  SceneObject& box = e.scene().create("Box");
  box.transform.setPosition({0, 2, 0});
  box.addComponent<BoxCollider>();
  box.addComponent<Rigidbody>();
  box.addComponent<TriggerLog>();
  e.runFor(2, 0.02);
  EXPECT_NEAR(box.transform.position().y, 0.5f, 0.03f) << "it landed on the floor";
  EXPECT_TRUE(floor.getComponent<TriggerLog>()->events.empty());
  EXPECT_TRUE(box.getComponent<TriggerLog>()->events.empty());
}

TEST(TriggerTest, BodyMadeKinematicOnEntryStaysInsideWithoutAnExit) {
  Engine e;
  SceneObject& volume = makeVolume(e, {2, 2, 2}, true);
  SceneObject& glider = makeGlider(e, Shape::Box, false);
  volume.getComponent<TriggerLog>()->whenEntered = [](Collider& other) {
    other.attachedRigidbody()->setKinematic(true);
  };
  e.runFor(1, 0.02);
  const Vec3 stoppedAt = glider.transform.position();
  EXPECT_GT(stoppedAt.x, -2.0f);
  EXPECT_LT(stoppedAt.x, -1.0f);
  e.runFor(1, 0.02);
  EXPECT_EQ(glider.transform.position(), stoppedAt);
  Collider* gliderBox = glider.getComponent<Collider>();
  EXPECT_EQ(volume.getComponent<TriggerLog>()->count(true, gliderBox), 1);
  EXPECT_EQ(volume.getComponent<TriggerLog>()->count(false, gliderBox), 0);
  EXPECT_EQ(glider.getComponent<TriggerLog>()->events.size(), 1u);
}

// A volume with no body that is moved (as an animation moves spikes) is heard
// where it now stands, by a body that rests, and left when it moves away.
TEST(TriggerTest, MovedVolumeIsHeardWhereItNowStands) {
  Engine e;
  SceneObject& volume = makeVolume(e, {1, 1, 1}, true);
  volume.transform.setPosition({0, 10, 0});
  SceneObject& block = e.scene().create("Block");
  block.addComponent<BoxCollider>();
  block.addComponent<Rigidbody>().setUseGravity(false);
  e.runFor(0.5, 0.02);
  Collider* blockBox = block.getComponent<Collider>();
  auto* log = volume.getComponent<TriggerLog>();
  ASSERT_TRUE(log->events.empty());
  for (float y = 10; y > 0; y -= 1) {  // down onto the block, a step at a time
    volume.transform.setPosition({0, y - 1, 0});
    e.frame(0.02);
  }
  EXPECT_EQ(log->count(true, blockBox), 1);
  volume.transform.setPosition({0, 10, 0});
  e.runFor(0.1, 0.02);
  EXPECT_EQ(log->count(false, blockBox), 1);
}

// A volume swung up and down over a resting block (as spikes swing) is heard
// on every pass, on the steps the geometry says, whether its swing stays
// within the ground its broadphase box may cover or goes well beyond it.
TEST(TriggerTest, SwingingVolumeIsHeardOnEveryPass) {
  struct Case {
    const char* name;
    float amplitude;  // m, about y = 1.5 above the block; the long swing passes through it
  };
  const Case cases[] = {{"short swing", 0.6f}, {"long swing", 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& volume = makeVolume(e, {1, 1, 1}, true);
    SceneObject& block = e.scene().create("Block");
    block.addComponent<BoxCollider>();
    block.addComponent<Rigidbody>().setUseGravity(false);
    Collider* blockBox = block.getComponent<Collider>();
    auto* log = volume.getComponent<TriggerLog>();
    constexpr int kFrames = 400, kPeriod = 40;  // ten passes
    std::vector<long long> touching;            // frames stepped from an overlapping pose
    bool wasTouching = false;
    for (int i = 0; i < kFrames; ++i) {
      const float y = 1.5f + c.amplitude * std::cos(2 * kPi * static_cast<float>(i) / kPeriod);
      volume.transform.setPosition({0, y, 0});
      const bool touches = std::fabs(y) < 1.0f;  // two unit boxes, centres apart along y
      if (touches != wasTouching) touching.push_back(e.timeState().frameCount + 1);
      wasTouching = touches;
      e.frame(0.02);
    }
    ASSERT_GE(touching.size(), 20u);  // an entry and an exit on each pass at least
    ASSERT_EQ(log->events.size(), touching.size());
    for (size_t k = 0; k < touching.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(log->events[k].enter, k % 2 == 0);
      EXPECT_EQ(log->events[k].other, blockBox);
      // Bullet's margins make the touch a little early or late at a swing's turn.
      EXPECT_NEAR(static_cast<double>(log->events[k].frame), static_cast<double>(touching[k]), 1.01);
    }
  }
}

TEST(TriggerTest, VanishingPartyEndsTheOverlapForTheOtherSideOnly) {
  struct Case {
    const char* name;
    bool destroy;         // else switched off
    bool volumeVanishes;  // else the glider
  };
  const Case cases[] = {
      {"volume destroys itself on entry", true, true},
      {"volume switches itself off on entry", false, true},
      {"glider destroyed on entry", true, false},
      {"glider switched off on entry", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject& volume = makeVolume(e, {2, 2, 2}, true);
    SceneObject& glider = makeGlider(e, Shape::Sphere, false);
    SceneObject& gone = c.volumeVanishes ? volume : glider;
    SceneObject& stays = c.volumeVanishes ? glider : volume;
    volume.getComponent<TriggerLog>()->whenEntered = [&](Collider&) {
      if (c.destroy)
        e.scene().destroy(gone);
      else
        gone.setActive(false);
    };
    TriggerLog* staysLog = stays.getComponent<TriggerLog>();
    Collider* goneCollider = gone.getComponent<Collider>();
    e.runFor(2, 0.02);
    ASSERT_EQ(staysLog->events.size(), 2u);
    EXPECT_TRUE(staysLog->events[0].enter && staysLog->events[0].other == goneCollider);
    EXPECT_TRUE(!staysLog->events[1].enter && staysLog->events[1].other == goneCollider);
    EXPECT_EQ(staysLog->events[0].frame, staysLog->events[1].frame) << "the exit comes at once";
    if (!c.destroy) {
      TriggerLog* goneLog = gone.getComponent<TriggerLog>();
      EXPECT_EQ(goneLog->count(false, stays.getComponent<Collider>()), 0)
          << "a switched-off object hears nothing";
    }
  }
}

TEST(TriggerTest, VehicleSwitchedOffBetweenFramesLeavesTheVolume) {
  Engine e;
  SceneObject& volume = makeVolume(e, {2, 2, 2}, true);
  SceneObject& glider = makeGlider(e, Shape::Box, false);
  glider.getComponent<Rigidbody>()->setVelocity({});
  glider.transform.setPosition({0, 0, 0});
  e.runFor(0.1, 0.02);
  TriggerLog* log = volume.getComponent<TriggerLog>();
  ASSERT_EQ(log->events.size(), 1u);
  glider.setActive(false);
  ASSERT_EQ(log->events.size(), 2u);
  EXPECT_FALSE(log->events[1].enter);
  glider.setActive(true);
  e.runFor(0.1, 0.02);
  ASSERT_EQ(log->events.size(), 3u);
  EXPECT_TRUE(log->events[2].enter) << "back on, it is inside again";
}

}  // namespace
}  // namespace engine
