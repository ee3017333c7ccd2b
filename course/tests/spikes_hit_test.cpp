// Spikes on the vehicle: the blast, stopping and switching off the spikes,
// the fail panel five seconds of game time later with its ads, the time scale
// and volume, the button delay.
#include "course/spikes_hit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "course/course_operations.h"
#include "course/fail_script.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/animator.h"
#include "engine/ui/legacy_animation.h"
#include "engine/ui/text.h"
#include "game_state.h"
#include "log_lines.h"
#include "placements/mediation_ads.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

using engine::Vec3;
using test_support::Calls;
using Lines = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60;

// A weightless vehicle of 2 t carrying Pplayer, its driving camera, and a
// spike strip 20 m ahead: an animated holder with the tagged spikes (a
// trigger) below it.
struct SpikeScene {
  test_support::LogLines log;
  engine::Engine e;
  test_support::GameState state{e};

  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  Pplayer* script = nullptr;
  engine::SceneObject* failPanel = nullptr;
  engine::SceneObject* failText = nullptr;
  engine::SceneObject* rcpanel = nullptr;
  engine::SceneObject* blast = nullptr;
  vehicle::VehicleCamera* follow = nullptr;
  engine::SceneObject* strip = nullptr;
  engine::LegacyAnimation* swing = nullptr;
  engine::SceneObject* spikes = nullptr;
  engine::Collider* spikeCollider = nullptr;

  SpikeScene() {
    placements::MediationAds::BigbannerInit = false;  // each test sees the big banner's one request
    // The panel, text and blast begin off and rcpanel begins on, the opposite of what a touch
    // leads to, so each switch can be seen.
    engine::Scene& s = e.scene();
    failPanel = &object("FailPanel", false);
    failText = &object("FailText", false);
    rcpanel = &object("rcpanel", true);
    blast = &object("blastobj", false);

    truck = &s.create("Truck");
    truck->tag = "Player";
    body = &truck->addComponent<engine::Rigidbody>();
    // Without gravity a change of velocity comes from the blast alone, which lets the tests
    // compare exact values.
    body->setUseGravity(false);
    body->setMass(2000);
    truck->addComponent<engine::BoxCollider>().size = {2.4f, 2, 7};
    script = &truck->addComponent<Pplayer>();
    script->FailPanel = failPanel;
    script->FailText = failText;
    script->rcpanel = rcpanel;
    script->blastobj = blast;

    follow = &s.create("rccam").addComponent<vehicle::VehicleCamera>();
    follow->target = &truck->transform;

    strip = &s.create("SpikeStrip");
    strip->transform.setPosition({0, 0, 20});
    // The animation sits on the holder and the collider on its child, so stopping it means
    // searching upwards from the spikes touched.
    swing = &strip->addComponent<engine::LegacyAnimation>();
    swing->moveAmplitude = {0, 0.2f, 0};
    spikeCollider = &addSpikes("Spikes");
    spikes = &spikeCollider->object();
    e.frame(kFrame);
  }

  engine::SceneObject& object(const char* name, bool on) {
    engine::SceneObject& o = e.scene().create(name);
    o.setActive(on);
    return o;
  }
  engine::Collider& addSpikes(const char* name) {
    // Created below the strip, so the spikes take its position 20 m ahead and can find its
    // animation above them.
    engine::SceneObject& o = e.scene().create(name, strip);
    o.tag = "Sspikes";
    auto& box = o.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {8, 0.5f, 2};
    return box;
  }

  // Tests the condition before each frame and once more after the last, so it returns on the first
  // frame that meets it. The limit counts real frame time, which passes much more slowly in game
  // time once the scale is low.
  bool runUntil(const std::function<bool()>& done, double seconds, double frame = kFrame) {
    for (double t = 0; t < seconds; t += frame) {
      if (done()) return true;
      e.frame(frame);
    }
    return done();
  }

  static Calls bigBannerRequest() { return {{"requestBanner", {"big-1", "TopLeft", "300x250"}}}; }
};

TEST(PplayerTest, ContactsWithAnythingButSpikesChangeNothing) {
  // The last two differ from "Sspikes" by the case of one letter and by a trailing space: the
  // match is exact.
  for (const char* tag : {"Player", "Untagged", "sspikes", "Sspikes "}) {
    SCOPED_TRACE(tag);
    SpikeScene p;
    p.spikes->tag = tag;
    p.script->onTriggerEnter(*p.spikeCollider);
    p.e.frame(0.02);
    EXPECT_FALSE(p.blast->activeSelf());
    // With gravity off even a small push would show after this step, so the velocity is compared
    // with exact zero.
    EXPECT_EQ(p.body->velocity(), Vec3{});
    EXPECT_TRUE(p.spikes->activeSelf());
    EXPECT_TRUE(p.swing->enabled());
    EXPECT_TRUE(p.rcpanel->activeSelf());
    EXPECT_FALSE(p.failText->activeSelf());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
    // Well past the five-second delay, so a sequence started by mistake would have opened its
    // panel.
    p.e.runFor(8);
    EXPECT_FALSE(p.failPanel->activeSelf());
    EXPECT_TRUE(p.state.calls().empty());
  }
}

TEST(PplayerTest, SpikeTouchBlastsTheVehicleBackForOneStepAndSwitchesTheSpikesOff) {
  struct Case {
    const char* name;
    float mass;     // kg
    Vec3 velocity;  // after one 0.02 s step of (0, 10000, -1000000) N
  };
  // The change is force x 0.02 / mass. For 2000 kg that is 10000 x 0.02 / 2000 = 0.1 upwards and
  // 1000000 x 0.02 / 2000 = 10 backwards; four times the mass gives a quarter of both.
  const Case cases[] = {{"2 t", 2000, {0, 0.1f, -10}}, {"8 t", 8000, {0, 0.025f, -2.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpikeScene p;
    p.body->setMass(c.mass);
    p.script->onTriggerEnter(*p.spikeCollider);
    EXPECT_TRUE(p.blast->activeSelf());
    EXPECT_FALSE(p.swing->enabled()) << "the nearest animation above the spikes stops";
    EXPECT_FALSE(p.spikes->activeSelf());
    EXPECT_TRUE(p.strip->activeSelf());
    EXPECT_FALSE(p.rcpanel->activeSelf());
    EXPECT_TRUE(p.failText->activeSelf());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "the touch leaves the time scale alone";
    EXPECT_TRUE(p.follow->enabled()) << "the vehicle keeps its driving camera";

    p.e.frame(0.02);  // one physics step
    EXPECT_NEAR(p.body->velocity().x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(p.body->velocity().y, c.velocity.y, 1e-4f);
    EXPECT_NEAR(p.body->velocity().z, c.velocity.z, 1e-3f);
    const Vec3 after = p.body->velocity();
    // A force still acting would add the same change again, another 10 m/s backwards for the 2 t
    // vehicle.
    p.e.frame(0.02);
    EXPECT_NEAR(distance(p.body->velocity(), after), 0, 1e-4f) << "the force lasts one step";
  }
}

TEST(PplayerTest, TheAnimationStoppedIsTheNearestOneAboveTheSpikes) {
  SpikeScene p;
  // The search begins at the touched object itself, so its own animation comes before the
  // holder's, which must keep running.
  auto& own = p.spikes->addComponent<engine::LegacyAnimation>();
  p.script->onTriggerEnter(*p.spikeCollider);
  EXPECT_FALSE(own.enabled());
  EXPECT_TRUE(p.swing->enabled());

  SpikeScene bare;
  bare.strip->getComponent<engine::LegacyAnimation>()->setEnabled(false);
  engine::SceneObject& loose = bare.e.scene().create("LooseSpikes");  // no animation anywhere above
  loose.tag = "Sspikes";
  auto& box = loose.addComponent<engine::BoxCollider>();
  bare.script->onTriggerEnter(box);
  EXPECT_TRUE(bare.blast->activeSelf()) << "the rest of the touch goes on";
  // The missing animation must not cut the touch short: the panel still follows after five
  // seconds, with one second to spare.
  EXPECT_TRUE(bare.runUntil([&] { return bare.failPanel->activeSelf(); }, 6));
}

TEST(PplayerTest, DrivingOntoTheSpikesThrowsTheVehicleBack) {
  SpikeScene p;
  // At 1000 kg one step of the blast takes off 20 m/s, turning 8 m/s forwards into about 12
  // backwards, clear of the limit of -5 below.
  p.body->setMass(1000);
  p.body->setVelocity({0, 0, 8});
  // Here physics reports the touch. The truck's front is 3.5 m ahead of its centre and the spikes
  // begin at 19 m, so it covers 15.5 m at 8 m/s in just under two seconds.
  ASSERT_TRUE(p.runUntil([&] { return p.blast->activeSelf(); }, 4));
  // The touch only applies the force; it takes a further physics step to change the velocity.
  p.e.frame(0.02);
  EXPECT_LT(p.body->velocity().z, -5) << "thrown back";
  EXPECT_FALSE(p.spikes->activeSelf());
  EXPECT_FALSE(p.swing->enabled());
}

TEST(PplayerTest, FailPanelFiveSecondsLaterWithTheAdsAndTheWorldAlmostStopped) {
  SpikeScene p;
  const double touched = engine::Time::time();
  p.script->onTriggerEnter(*p.spikeCollider);
  p.e.runFor(4.9);
  EXPECT_FALSE(p.failPanel->activeSelf());
  EXPECT_TRUE(p.state.calls().empty());
  ASSERT_TRUE(p.runUntil([&] { return p.failPanel->activeSelf(); }, 1));
  // The panel may not come early, apart from rounding, and has to open on the first frame that
  // reaches five seconds.
  EXPECT_GE(engine::Time::time(), touched + 5 - 1e-9);
  EXPECT_LT(engine::Time::time(), touched + 5 + kFrame);
  EXPECT_EQ(p.log.startingWith("Failll").size(), 1u);
  EXPECT_EQ(p.log.startingWith("SBB"), Lines{"SBB BF"});
  // The order counts: the interstitial's calls come first and the big banner's request last.
  Calls expected = test_support::endOfGameInterstitial();
  expected.push_back(SpikeScene::bigBannerRequest().front());
  EXPECT_EQ(p.state.calls(), expected);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.001f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
}

TEST(PplayerTest, TwoSpikeCollidersRunTwoSequences) {
  SpikeScene p;
  engine::Collider& more = p.addSpikes("MoreSpikes");
  more.object().transform.setLocalPosition({0, 0, 10});
  p.script->onTriggerEnter(*p.spikeCollider);
  EXPECT_FALSE(p.spikes->activeSelf());
  EXPECT_TRUE(more.object().activeSelf()) << "the tag lookup finds the first spikes, the ones touched";
  // Sets the two sequences 0.25 s of game time apart, so the second is still waiting when the
  // first falls due.
  p.e.runFor(0.25);
  p.script->onTriggerEnter(more);
  // The first spikes are off by now, so the lookup by tag has to arrive at these.
  EXPECT_FALSE(more.object().activeSelf());

  // The first panel drops the scale to 0.001, at which the 0.25 s between the sequences can take
  // up to 250 real seconds. Hence the limit of 300 and the coarse frame, which keeps the number of
  // frames down.
  ASSERT_TRUE(p.runUntil([&] { return p.log.startingWith("Failll").size() == 2; }, 300, 1.0 / 3));
  Calls expected = test_support::endOfGameInterstitial();
  expected.push_back(SpikeScene::bigBannerRequest().front());
  for (const auto& c : test_support::endOfGameInterstitial())
    expected.push_back(c);  // the big banner once per process
  EXPECT_EQ(p.state.calls(), expected);
  // The line is logged by both sequences, although the banner itself is requested by the first one
  // alone.
  EXPECT_EQ(p.log.startingWith("SBB"), (Lines{"SBB BF", "SBB BF"}));
}

TEST(PplayerTest, OuterIsLookedUpOnlyWhenTheDelayFlagIsOne) {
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
    SpikeScene p;
    test_support::GameState::setInt("EnableDelayForbuttonsOnDialogs", c.flag);
    // The object is there in all three cases, but under the name "Inner" the lookup must miss it.
    engine::SceneObject& outer = p.e.scene().create(c.outerExists ? "Outer" : "Inner");
    auto& buttons = outer.addComponent<engine::Animator>();
    // Starts off, so being enabled afterwards proves that the script found the object and switched
    // its animator on.
    buttons.setEnabled(false);
    p.script->onTriggerEnter(*p.spikeCollider);
    // The panel has to open in each case, also when the flag asks for an object that does not
    // exist.
    ASSERT_TRUE(p.runUntil([&] { return p.failPanel->activeSelf(); }, 6));
    EXPECT_EQ(p.script->outerr, c.brought ? &outer : nullptr);
    EXPECT_EQ(buttons.enabled(), c.brought);
  }
}

TEST(PplayerTest, LevelFailStartsByName) {
  // Has to come before the lookup below, which finds operations by class and method name.
  registerCourseOperations();
  SpikeScene p;
  const engine::Operation* levelFail = engine::Reflection::find("Pplayer", "levelFail");
  ASSERT_NE(levelFail, nullptr);
  // Starts the same five-second wait without any touch: the panel is still closed at 4.9 s and
  // open at 5.1 s.
  levelFail->call(p.script, {});
  p.e.runFor(4.9);
  EXPECT_FALSE(p.failPanel->activeSelf());
  p.e.runFor(0.2);
  EXPECT_TRUE(p.failPanel->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.001f);
}

// The fail dialog's hint names what ended the attempt: the spikes here, a fall
// for a fail volume; whichever came first stays.
TEST(PplayerTest, TheFailHintNamesWhatEndedTheAttemptFirst) {
  SpikeScene p;
  auto& hint = p.e.scene().create("FailHint").addComponent<engine::Text>();
  // A text that is already there must be replaced by the first failure, while the second scene
  // below starts without setting one.
  hint.text = "Keep to the road";
  p.script->FailHint = &hint;
  auto& fall = p.e.scene().create("FailVolume").addComponent<FailScript>();
  // Both scripts share the same fail text and hint, so each can affect what the other one finds.
  fall.FailText = p.failText;
  fall.FailHint = &hint;

  p.script->onTriggerEnter(*p.spikeCollider);
  EXPECT_EQ(hint.text, "The spikes burst your tyres: steer round them");
  fall.onTriggerEnter(*p.truck->getComponent<engine::Collider>());  // thrown off the road by the blast
  EXPECT_EQ(hint.text, "The spikes burst your tyres: steer round them");

  // The same two events in reverse order, in a fresh scene: now the fall comes first and the later
  // spikes must leave its hint alone.
  SpikeScene q;
  auto& fellHint = q.e.scene().create("FailHint").addComponent<engine::Text>();
  auto& fell = q.e.scene().create("FailVolume").addComponent<FailScript>();
  fell.FailText = q.failText;
  fell.FailHint = &fellHint;
  q.script->FailHint = &fellHint;
  fell.onTriggerEnter(*q.truck->getComponent<engine::Collider>());
  EXPECT_EQ(fellHint.text, "You fell off the road: keep to the middle");
  q.script->onTriggerEnter(*q.spikeCollider);
  EXPECT_EQ(fellHint.text, "You fell off the road: keep to the middle");
}

}  // namespace
}  // namespace course
