// Fail volumes: the touch, the fail panel five seconds of game time later,
// the end-of-game ads, the time scale and volume they leave, the button delay.
#include "course/fail_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "course/course_operations.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/animator.h"
#include "game_state.h"
#include "log_lines.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

using test_support::Calls;
using Lines = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60;

// A fail volume 20 m in front of a weightless vehicle, the fail panel and
// text off, the driving controls on, and the driving camera following the vehicle.
struct FailScene {
  // Construction follows this order: the game state installs its systems into the engine, so the
  // engine must be declared before it, and is destroyed after it.
  test_support::LogLines log;
  engine::Engine e;
  test_support::GameState state{e};

  engine::SceneObject* volume = nullptr;
  engine::Collider* volumeCollider = nullptr;
  FailScript* script = nullptr;
  engine::SceneObject* failPanel = nullptr;
  engine::SceneObject* failText = nullptr;
  engine::SceneObject* rcpanel = nullptr;
  engine::SceneObject* rccam = nullptr;
  vehicle::VehicleCamera* follow = nullptr;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::Collider* hull = nullptr;

  // The closing frame runs before any test body, so tests read the clock when they begin instead
  // of assuming it is zero.
  FailScene() {
    engine::Scene& s = e.scene();
    failPanel = &object("FailPanel", false);
    failText = &object("FailText", false);
    rcpanel = &object("rcpanel", true);
    truck = &s.create("Truck");
    truck->tag = "Player";
    body = &truck->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    hull = &truck->addComponent<engine::BoxCollider>();
    rccam = &object("rccam", true);
    follow = &rccam->addComponent<vehicle::VehicleCamera>();
    follow->target = &truck->transform;
    script = &addVolume("FailVolume", 20);
    volumeCollider = volume->getComponent<engine::Collider>();
    e.frame(kFrame);
  }

  engine::SceneObject& object(const char* name, bool on) {
    engine::SceneObject& o = e.scene().create(name);
    o.setActive(on);
    return o;
  }
  // Repoints `volume` at the newest volume, while `script` and `volumeCollider` keep referring to
  // the one made in the constructor. All volumes share the same panel, text, controls and camera.
  FailScript& addVolume(const char* name, float z) {
    volume = &e.scene().create(name);
    volume->transform.setPosition({0, 0, z});
    auto& box = volume->addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {8, 4, 2};
    auto& fail = volume->addComponent<FailScript>();
    fail.FailPanel = failPanel;
    fail.FailText = failText;
    fail.rcpanel = rcpanel;
    fail.rccam = rccam;
    return fail;
  }

  // The limit counts the frame lengths handed to the engine, not game time, so a slowed world
  // needs a larger one. The condition is tested before each frame and once more at the end, so a
  // success on the last frame still counts.
  bool runUntil(const std::function<bool()>& done, double seconds, double frame = kFrame) {
    for (double t = 0; t < seconds; t += frame) {
      if (done()) return true;
      e.frame(frame);
    }
    return done();
  }

  // The tests compare the whole journal, so the order matters: the interstitial shown and
  // requested again, then the small banner's call, then the big one's.
  static Calls endOfGameAds() {
    Calls c = test_support::endOfGameInterstitial();
    c.push_back({"showBanner", {"banner-1", "false"}});
    c.push_back({"showBanner", {"big-1", "true"}});
    return c;
  }
};

// The near misses differ from the tag by case or a trailing space, so the match must be exact.
// Running 8 s goes well past the five-second wait, so a sequence started by mistake would have
// shown its panel by then.
TEST(FailScriptTest, OnlyAColliderTaggedPlayerFails) {
  for (const char* tag : {"Untagged", "player", "Player ", "Sspikes"}) {
    SCOPED_TRACE(tag);
    FailScene f;
    f.truck->tag = tag;
    f.script->onTriggerEnter(*f.hull);
    f.e.runFor(8);
    EXPECT_TRUE(f.rcpanel->activeSelf());
    EXPECT_FALSE(f.failText->activeSelf());
    EXPECT_TRUE(f.follow->enabled());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_FALSE(f.failPanel->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(f.state.calls().empty());
    EXPECT_TRUE(f.log.startingWith("Failll").empty());
  }
}

// The only test here that reaches the volume through physics; the others call the trigger handler
// or the routine directly. At 12 m/s the 20 m take about 1.7 s, inside the 3 s limit.
TEST(FailScriptTest, DrivingInHidesTheControlsAndBringsTheFailPanelFiveSecondsLater) {
  FailScene f;
  f.body->setVelocity({0, 0, 12});
  ASSERT_TRUE(f.runUntil([&] { return f.failText->activeSelf(); }, 3));
  const double touched = engine::Time::time();
  EXPECT_FALSE(f.rcpanel->activeSelf());
  EXPECT_FALSE(f.follow->enabled()) << "the camera stops following";
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "the touch leaves the time scale alone";
  EXPECT_FALSE(f.body->isKinematic()) << "the vehicle rolls on";

  ASSERT_TRUE(f.runUntil([&] { return f.failPanel->activeSelf(); }, 6));
  // The touch came in a physics step of the touching frame, up to one step earlier.
  EXPECT_GE(engine::Time::time(), touched + 5 - 0.02 - 1e-9);
  // The panel comes on in the first frame that reaches the due time, so it is less than one frame
  // late.
  EXPECT_LT(engine::Time::time(), touched + 5 + kFrame);
  EXPECT_EQ(f.log.startingWith("Failll").size(), 1u);
  EXPECT_EQ(f.log.startingWith("SBB"), Lines{"SBB BF"});
  EXPECT_EQ(f.state.calls(), FailScene::endOfGameAds());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.001f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_TRUE(f.failText->activeSelf());
}

// The wait is in game time: at a scale of 0.3, five seconds take 5 / 0.3, about 16.7 real seconds,
// which is why the limit is 20.
TEST(FailScriptTest, TouchDuringSlowMotionStretchesTheWaitInRealTime) {
  FailScene f;
  engine::Time::setTimeScale(0.3f);
  const double realStart = engine::Time::realtimeSinceStartup();
  f.script->onTriggerEnter(*f.hull);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  ASSERT_TRUE(f.runUntil([&] { return f.failPanel->activeSelf(); }, 20));
  EXPECT_NEAR(engine::Time::realtimeSinceStartup() - realStart, 5 / 0.3, kFrame + 1e-6);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.001f);
}

// The second touch comes about a quarter second after the first, and the first sequence ending
// does not cancel the second.
TEST(FailScriptTest, TwoVolumesRunTwoSequencesFiveSecondsAfterEachTouch) {
  FailScene f;
  FailScript& second = f.addVolume("FailVolume2", 40);
  const double first = engine::Time::time();
  f.script->onTriggerEnter(*f.hull);
  f.e.runFor(0.25);
  const double then = engine::Time::time();
  second.onTriggerEnter(*f.hull);

  ASSERT_TRUE(f.runUntil([&] { return !f.log.startingWith("Failll").empty(); }, 6));
  EXPECT_LT(engine::Time::time(), first + 5 + kFrame);
  EXPECT_EQ(f.state.calls(), FailScene::endOfGameAds());
  // The world now runs at 0.001: the second quarter second of game time takes 250 s.
  ASSERT_TRUE(f.runUntil([&] { return f.log.startingWith("Failll").size() == 2; }, 300, 1.0 / 3));
  EXPECT_GE(engine::Time::time(), then + 5 - 1e-9);
  // The second sequence makes the full set of ad calls again, so the journal holds the list twice.
  Calls twice = FailScene::endOfGameAds();
  for (const auto& c : FailScene::endOfGameAds()) twice.push_back(c);
  EXPECT_EQ(f.state.calls(), twice);
  EXPECT_EQ(f.log.startingWith("SBB"), (Lines{"SBB BF", "SBB BF"}));
}

// The animator starts disabled, so finding it enabled shows that the lookup reached the object. In
// the last case the object is called "Inner", so the flag is on but the lookup finds nothing and
// `outerr` stays null.
TEST(FailScriptTest, OuterIsLookedUpOnlyWhenTheDelayFlagIsOne) {
  struct Case {
    const char* name;
    int flag;
    bool outerExists;
    bool brought;
  };
  const Case cases[] = {
      {"flag 0", 0, true, false}, {"flag 1", 1, true, true}, {"flag 1, no Outer", 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailScene f;
    // Must follow the scene's construction, which opens the preference store this static call
    // writes to.
    test_support::GameState::setInt("EnableDelayForbuttonsOnDialogs", c.flag);
    engine::SceneObject& outer = f.e.scene().create(c.outerExists ? "Outer" : "Inner");
    auto& buttons = outer.addComponent<engine::Animator>();
    buttons.setEnabled(false);
    f.script->onTriggerEnter(*f.hull);
    ASSERT_TRUE(f.runUntil([&] { return f.failPanel->activeSelf(); }, 6));
    EXPECT_EQ(f.script->outerr, c.brought ? &outer : nullptr);
    EXPECT_EQ(buttons.enabled(), c.brought);
  }
}

// Runs the routine by name with no touch, so registration has to come before the lookup.
TEST(FailScriptTest, LevelFailStartsByName) {
  registerCourseOperations();
  FailScene f;
  const engine::Operation* levelFail = engine::Reflection::find("FailScript", "levelFail");
  ASSERT_NE(levelFail, nullptr);
  levelFail->call(f.script, {});
  // The two runs bracket the five-second wait: the panel is still off at 4.9 s and on by 5.1 s.
  f.e.runFor(4.9);
  EXPECT_FALSE(f.failPanel->activeSelf());
  f.e.runFor(0.2);
  EXPECT_TRUE(f.failPanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.001f);
}

}  // namespace
}  // namespace course
