// A vehicle tipped over or stuck off the road fails the attempt; RECOVER puts
// it back upright at the last waypoint passed, with a cooldown and a star's cost.
#include "course/stranded_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "course/level_score.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game_state.h"
#include "log_lines.h"
#include "vehicle/trailer.h"

namespace course {
namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;  // the fixed physics step (s)

TEST(StrandedDetectorTest, FailsOnlyWhenTheConditionHoldsLongEnough) {
  const Vec3 upright{0, 1, 0}, onItsSide{1, 0, 0}, onTheRoof{0, -1, 0};
  const Vec3 leaning{std::sin(0.9f), std::cos(0.9f), 0};  // about 52 degrees: still driving
  struct Case {
    const char* what;
    Vec3 up;
    float speed;
    bool grounded;
    float seconds;
    std::optional<FailCause> expected;
  };
  for (const Case& c : {
           Case{"upright, stopped on the road", upright, 0, true, 10, std::nullopt},
           Case{"leaning hard in a turn", leaning, 8, true, 10, std::nullopt},
           Case{"on its side 1.9 s", onItsSide, 0, true, 1.9f, std::nullopt},
           Case{"on its side 2.1 s", onItsSide, 0, true, 2.1f, FailCause::TippedOver},
           Case{"on the roof, sliding", onTheRoof, 6, false, 2.1f, FailCause::TippedOver},
           Case{"stopped off the road 2.9 s", upright, 0.2f, false, 2.9f, std::nullopt},
           Case{"stopped off the road 3.1 s", upright, 0.2f, false, 3.1f, FailCause::Stuck},
           Case{"moving with no wheel down (a jump)", upright, 5, false, 10, std::nullopt},
       }) {
    StrandedDetector d;
    std::optional<FailCause> got;
    for (float t = 0; t + kStep / 2 < c.seconds && !got; t += kStep)
      got = d.step(kStep, c.up, c.speed, c.grounded, 0);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(StrandedDetectorTest, AnUprightOrMovingMomentStartsTheCountAgain) {
  StrandedDetector d;
  for (int i = 0; i < 90; ++i) EXPECT_FALSE(d.step(kStep, {1, 0, 0}, 0, false, 0));  // 1.8 s on its side
  EXPECT_FALSE(d.step(kStep, {0, 1, 0}, 3, true, 0));                                // back on its wheels
  for (int i = 0; i < 90; ++i) EXPECT_FALSE(d.step(kStep, {1, 0, 0}, 0, true, 0));
}

// Well below the road it left, a vehicle fell, on its wheels or not, landed or
// still in the air; a road that climbs or falls, a drop from the hump and a
// vehicle on its side on the deck are not falls.
TEST(StrandedDetectorTest, WellBelowTheRoadItLeftIsAFall) {
  const Vec3 upright{0, 1, 0}, onItsSide{1, 0, 0};
  struct Phase {
    float seconds, from, to;  // its ground level over the phase, from and to (m)
    bool grounded;
    Vec3 up;
    float speed;
  };
  struct Case {
    const char* what;
    std::vector<Phase> phases;
    std::optional<FailCause> expected;
  };
  const Phase onTheDeck{1, 0, 0, true, upright, 8};
  for (const Case& c : {
           Case{"down a long slope", {onTheDeck, {20, 0, -40, true, upright, 8}}, std::nullopt},
           Case{"up a long slope", {onTheDeck, {20, 0, 40, true, upright, 8}}, std::nullopt},
           Case{"off the hump's crest, 2.2 m down",
                {onTheDeck, {1, 0, -2.2f, false, upright, 8}, {2, -2.2f, -2.2f, true, upright, 8}},
                std::nullopt},
           Case{"lifted 40 m, dropped onto its side on the deck",
                {onTheDeck,
                 {kStep, 40, 40, true, upright, 0},
                 {1, 40, 0, false, upright, 8},
                 {2.1f, 0, 0, false, onItsSide, 0}},
                FailCause::TippedOver},
           Case{"on its side on the deck",
                {onTheDeck, {2.1f, -0.5f, -0.5f, false, onItsSide, 0}},
                FailCause::TippedOver},
           Case{"dropped 2.5 m onto the ground",
                {onTheDeck, {0.5f, 0, -2.5f, false, upright, 8}, {2, -2.5f, -2.5f, true, upright, 8}},
                std::nullopt},
           Case{"in the air 3.2 m below the deck",
                {onTheDeck, {1, 0, -3.2f, false, upright, 8}},
                FailCause::Fall},
           Case{"landed on its wheels 5 m down",
                {onTheDeck, {1, 0, -2.9f, false, upright, 8}, {1, -5, -5, true, upright, 8}},
                FailCause::Fall},
           Case{"lying on its side 5 m down, 3 s",
                {onTheDeck, {3, -5, -5, false, onItsSide, 0}},
                FailCause::Fall},
       }) {
    StrandedDetector d;
    std::optional<FailCause> got;
    for (const Phase& p : c.phases) {
      for (float t = 0; t + kStep / 2 < p.seconds && !got; t += kStep)
        got = d.step(kStep, p.up, p.speed, p.grounded, p.from + (p.to - p.from) * (t + kStep) / p.seconds);
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Flat ground at y = 0, waypoints along +z, a box vehicle 1 m above the ground
// (no vehicle model: its wheels never count as off the ground), the level score.
struct RecoverScene {
  test_support::LogLines log;
  engine::Engine e;
  test_support::GameState state{e};
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  StrandedVehicle* stranded = nullptr;
  LevelScore* score = nullptr;

  explicit RecoverScene(int parkingMode = 0) {
    test_support::GameState::setInt("parking_mode", parkingMode);
    engine::Scene& s = e.scene();
    auto& ground = s.create("Ground");
    ground.transform.setPosition({0, -1, 0});
    ground.addComponent<engine::BoxCollider>().size = {400, 2, 400};
    score = &s.create("Goal").addComponent<LevelScore>();
    truck = &s.create("Truck");
    truck->tag = "Player";
    truck->transform.setPosition({0, 1, 0});
    body = &truck->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    truck->addComponent<engine::BoxCollider>().size = {2, 1, 4};
    stranded = &truck->addComponent<StrandedVehicle>();
    stranded->score = score;
    stranded->waypoints = {{0, 0, 10}, {0, 0, 30}, {0, 0, 50}};
    e.frame(1.0 / 60);
  }

  void putAt(Vec3 p, engine::Quat q = {}) {
    truck->transform.setPositionAndRotation(p, q);
    body->setPose(p, q);
    e.frame(1.0 / 60);
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) e.frame(1.0 / 60);
  }
};

TEST(StrandedVehicleTest, RecoverPutsTheVehicleUprightAtRestAtTheLastWaypointPassedFacingTheNext) {
  RecoverScene r;
  r.putAt({1, 1, 12});  // past the first waypoint
  r.putAt({2, 1, 31});  // past the second
  EXPECT_EQ(r.stranded->lastPassed(), 1);
  r.putAt({9, 0.5f, 36}, engine::Quat::axisAngle({0, 0, 1}, 1.5f));  // on its side beside the road
  r.body->setVelocity({0, 0, 3});
  r.stranded->recover();
  const Vec3 at = r.truck->transform.position();
  EXPECT_NEAR(at.x, 0, 1e-3);
  EXPECT_NEAR(at.z, 30, 1e-3);
  EXPECT_NEAR(at.y, 1, 0.05) << "as high above the road as it started";
  EXPECT_GT(r.truck->transform.up().y, 0.999f);
  EXPECT_GT(r.truck->transform.forward().z, 0.999f) << "facing the next waypoint";
  EXPECT_NEAR(r.body->velocity().length(), 0, 1e-4);
  EXPECT_EQ(r.stranded->recoveries(), 1);
}

TEST(StrandedVehicleTest, RecoverWaitsFiveSecondsBetweenUsesAndCostsAStarEach) {
  RecoverScene r;
  r.score->startClock();
  r.putAt({0, 1, 12});
  r.stranded->recover();
  r.run(2);
  r.putAt({5, 1, 20});
  r.stranded->recover();  // within the cooldown: nothing
  EXPECT_NEAR(r.truck->transform.position().x, 5, 1e-3);
  r.run(3.1);
  r.stranded->recover();
  EXPECT_NEAR(r.truck->transform.position().x, 0, 1e-3);
  EXPECT_EQ(r.stranded->recoveries(), 2);
  r.score->finish(0, std::nullopt);  // a quick clean drive: three stars, two taken
  EXPECT_EQ(r.score->stars(), 1);
  ASSERT_TRUE(engine::PreferenceStore::setAll(r.score->takeResults()));  // as the parking goal does
  EXPECT_EQ(test_support::GameState::getInt("stars_0"), 1);
}

TEST(StrandedVehicleTest, RecoverNeverTakesTheLastStar) {
  RecoverScene r;
  for (int i = 0; i < 3; ++i) {
    r.stranded->recover();
    r.run(5.1);
  }
  r.score->finish(0, std::nullopt);
  EXPECT_EQ(r.score->stars(), 1);
}

TEST(StrandedVehicleTest, PreciseParkingHasNoRecover) {
  RecoverScene r(/*parkingMode=*/1);
  r.putAt({4, 1, 12});
  r.stranded->recover();
  EXPECT_NEAR(r.truck->transform.position().x, 4, 1e-3);
  EXPECT_EQ(r.stranded->recoveries(), 0);
}

// A trailer (floating, no wheels on the ground needed) swung about its hitch
// to an angle: past the jackknife angle the attempt fails with its own words.
TEST(StrandedVehicleTest, AJackknifedTrailerFailsTheAttempt) {
  for (const float angle : {50.0f, 78.0f}) {
    RecoverScene r;
    auto& banner = r.e.scene().create("FailText");
    auto& bannerText = banner.addComponent<engine::Text>();
    banner.setActive(false);
    auto& hint = r.e.scene().create("FailHint").addComponent<engine::Text>();
    r.stranded->FailText = &banner;
    r.stranded->FailHint = &hint;
    auto& trailerObject = r.e.scene().create("Trailer");
    auto& trailerBody = trailerObject.addComponent<engine::Rigidbody>();
    trailerBody.setUseGravity(false);
    trailerObject.addComponent<engine::BoxCollider>().size = {2, 1, 6};
    auto& trailer = r.truck->addComponent<vehicle::Trailer>();
    trailer.body = &trailerObject;
    r.run(0.1);
    ASSERT_TRUE(trailer.hitched());
    // Swing the trailer about the hitch: it turns left of the truck, a positive hitch angle.
    const engine::Quat turn = engine::Quat::axisAngle({0, 1, 0}, -angle * engine::kDegToRad);
    const Vec3 hitch = r.truck->transform.transformPoint(trailer.settings.towPoint);
    const Vec3 at = hitch - turn * trailer.settings.hitchPoint;
    trailerObject.transform.setPositionAndRotation(at, turn);
    trailerBody.setPose(at, turn);
    r.run(0.1);
    EXPECT_NEAR(trailer.hitchAngleDeg(), angle, 3) << angle;
    if (angle < trailer.settings.jackknifeAngle) {
      EXPECT_FALSE(banner.activeSelf()) << angle;
    } else {
      EXPECT_TRUE(banner.activeSelf()) << angle;
      EXPECT_EQ(bannerText.text, "JACKKNIFED!");
      EXPECT_EQ(hint.text, "Jackknifed");
    }
  }
}

}  // namespace
}  // namespace course
