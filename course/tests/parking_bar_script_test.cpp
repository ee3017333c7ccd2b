// The parking goal: arrival, the reward by level, the tally bars and their
// timing, completion and progress, the end-of-game ads, leaving the volume.
#include "course/parking_bar_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "course/course_operations.h"
#include "course/level_score.h"
#include "engine/base/random.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/animator.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game_state.h"
#include "log_lines.h"

namespace course {
namespace {

using engine::Vec3;
using test_support::Calls;
using Lines = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60;

// Where `line` first appears in the log; the number of lines when it does not.
size_t lineIndex(const test_support::LogLines& log, const std::string& line) {
  size_t i = 0;
  while (i < log.lines.size() && log.lines[i] != line) ++i;
  // A missing line therefore sorts after every line that is present. An "a before b" check fails
  // when a is missing but passes when b is, so b needs a check of its own.
  return i;
}

// Writes "<object> on" / "<object> off" as its object is switched.
class SwitchRecorder : public engine::Behaviour {
  BY_BEHAVIOUR(SwitchRecorder)
 public:
  // Null until object() sets it, after the component has been added. Switches made before that are
  // not recorded.
  Lines* out = nullptr;
  void onEnable() override {
    if (out) out->push_back(object().name + " on");
  }
  void onDisable() override {
    if (out) out->push_back(object().name + " off");
  }
};

// The goal with every field wired, panels as the scene leaves them (points and
// complete panels off, driving camera and controls on), and a weightless
// vehicle 30 m in front of it.
struct GoalScene {
  test_support::LogLines log;
  Lines switches;  // outlives the engine, whose teardown switches the recorders off
  engine::Engine e;
  // Built from the engine, so it has to be declared after it; it is also destroyed before it.
  test_support::GameState state{e};

  engine::SceneObject* goal = nullptr;
  ParkingbarScript* script = nullptr;
  engine::Animator* anim = nullptr;
  engine::SceneObject* parkingBar = nullptr;
  engine::Slider* pbar = nullptr;
  engine::SceneObject* completePanel = nullptr;
  engine::SceneObject* pointsPanel = nullptr;
  engine::Slider* timeBar = nullptr;
  engine::Slider* stuntsBar = nullptr;
  engine::Slider* bonusBar = nullptr;
  engine::Text* timeText = nullptr;
  engine::Text* stuntsText = nullptr;
  engine::Text* bonusText = nullptr;
  engine::Text* cashEarned = nullptr;
  engine::SceneObject* rcpanel = nullptr;
  engine::SceneObject* rccam = nullptr;
  engine::SceneObject* finalCam = nullptr;
  engine::SceneObject* shashka = nullptr;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::Collider* hull = nullptr;

  GoalScene() {
    engine::Scene& s = e.scene();
    goal = &s.create("ParkingGoal");
    // The volume is 10 m long, so it reaches from z = 25 to z = 35. The vehicle at the origin, 7 m
    // long, starts with its front at 3.5, outside it.
    goal->transform.setPosition({0, 0, 30});
    auto& volume = goal->addComponent<engine::BoxCollider>();
    volume.isTrigger = true;
    volume.size = {6, 4, 10};
    anim = &goal->addComponent<engine::Animator>();
    script = &goal->addComponent<ParkingbarScript>();

    parkingBar = &object("ParkingBar", true);
    pbar = &parkingBar->addComponent<engine::Slider>();
    // A value other than 0, so that the reset on leaving can be seen.
    pbar->setValue(0.5f);
    completePanel = &object("CompletePanel", false);
    pointsPanel = &object("PointsPanel", false);
    // The maxima 100, 149 and 49 are one below the upper ends passed to Random::range for the
    // three targets, so a drawn target fits on its bar.
    timeBar = &bar("TimeSlider", 100);
    stuntsBar = &bar("StuntsSlider", 149);
    bonusBar = &bar("BonusSlider", 49);
    timeText = &label("TTimeText");
    stuntsText = &label("SStuntsText");
    bonusText = &label("BBonusText");
    cashEarned = &label("cashEarned");
    rcpanel = &object("rcpanel", true);
    rccam = &object("rccam", true);
    finalCam = &object("finalCam", false);
    shashka = &object("shashka", false);

    truck = &s.create("Truck");
    truck->tag = "Player";
    body = &truck->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    hull = &truck->addComponent<engine::BoxCollider>();
    static_cast<engine::BoxCollider*>(hull)->size = {2.4f, 2, 7};

    script->ParkingBar = parkingBar;
    script->PBar = pbar;
    script->CompletePanel = completePanel;
    script->PointsPanel = pointsPanel;
    script->TimeSlider = timeBar;
    script->StuntsSlider = stuntsBar;
    script->BonusSlider = bonusBar;
    script->TTimeText = timeText;
    script->SStuntsText = stuntsText;
    script->BBonusText = bonusText;
    script->cashEarned = cashEarned;
    script->rcpanel = rcpanel;
    script->rccam = rccam;
    script->finalCam = finalCam;
    script->shashka = shashka;
    script->anim = anim;

    // This has to come before a test sets its own targets: a draw in a later frame would overwrite
    // them.
    e.frame(kFrame);  // the goal's first frame draws the targets
    // Drops whatever was recorded during set-up, so the list holds just the switches made after
    // the scene is ready.
    switches.clear();
  }

  engine::SceneObject& object(const char* name, bool on) {
    engine::SceneObject& o = e.scene().create(name);
    // The state is set before the recorder is added, so the initial switch is not taken for one
    // made by the script.
    o.setActive(on);
    o.addComponent<SwitchRecorder>().out = &switches;
    return o;
  }
  engine::Slider& bar(const char* name, float max) {
    // Bars and labels hang under the points panel, which starts switched off, so they show only
    // once the panel does.
    auto& slider = e.scene().create(name, pointsPanel).addComponent<engine::Slider>();
    slider.maxValue = max;
    return slider;
  }
  engine::Text& label(const char* name) {
    return e.scene().create(name, pointsPanel).addComponent<engine::Text>();
  }

  // Small targets so a whole tally takes under 1.5 s of game time.
  void smallTargets(int time = 20, int stunts = 30, int bonus = 10) {
    // The time and bonus bars count 40 a second and the stunts bar 50. The defaults take 20/40 +
    // 30/50 + 10/40 = 0.5 + 0.6 + 0.25 = 1.35 s.
    script->Timer = time;
    script->stunter = stunts;
    script->bonuser = bonus;
  }
  // Calls the handler without physics: the vehicle stays 30 m away, and the moment of arrival is
  // known exactly.
  void arrive() { script->onTriggerEnter(*hull); }

  // Runs frames until `done` holds; false when it did not within `seconds` of real time.
  bool runUntil(const std::function<bool()>& done, double seconds = 60, double frame = kFrame) {
    // Counts the time handed to the frames, not game time. At a time scale of 0.3, a limit of 30 s
    // covers only 9 s of game time.
    for (double t = 0; t < seconds; t += frame) {
      if (done()) return true;
      e.frame(frame);
    }
    // The last frame of the loop may have made the condition true, so it is asked once more.
    return done();
  }
  bool runToCompletion() {
    return runUntil([&] { return !log.startingWith("Successs").empty(); });
  }
  // The player's coins: stored, and paid since arrival (stored at completion).
  int coins() const { return test_support::GameState::getInt("cashin") + script->coinsToStore(); }
};

TEST(ParkingbarScriptTest, OnlyAColliderTaggedPlayerArrives) {
  // "player" and "Player " differ from the right tag by case and by a trailing space; the
  // comparison has to be exact.
  for (const char* tag : {"Untagged", "player", "Player ", "Sspikes"}) {
    SCOPED_TRACE(tag);
    GoalScene g;
    g.truck->tag = tag;
    g.arrive();
    // Well past the five-second delay before the tally, so a sequence started by mistake would
    // have shown itself.
    g.e.runFor(10);
    EXPECT_EQ(test_support::GameState::getInt("cashin"), 0);
    EXPECT_FALSE(g.body->isKinematic());
    EXPECT_TRUE(g.switches.empty());
    EXPECT_FALSE(g.pointsPanel->activeSelf());
    EXPECT_FALSE(g.script->tslider);
    EXPECT_TRUE(g.log.startingWith("Successs").empty());
    EXPECT_TRUE(g.state.calls().empty());
  }
}

TEST(ParkingbarScriptTest, AnyLeavingColliderResetsTheBarAndSwitchesItOff) {
  for (const char* tag : {"Player", "Untagged"}) {
    SCOPED_TRACE(tag);
    GoalScene g;
    g.truck->tag = tag;
    g.script->onTriggerExit(*g.hull);
    EXPECT_EQ(g.pbar->value(), 0);
    EXPECT_FALSE(g.parkingBar->activeSelf());
    EXPECT_TRUE(g.anim->getBool("Paint"));
    EXPECT_EQ(test_support::GameState::getInt("cashin"), 0) << "leaving pays nothing";
  }
}

TEST(ParkingbarScriptTest, ArrivalRewardDependsOnTheLevel) {
  struct Case {
    int level, paid;
  };
  // The levels sit on both sides of each step: 4 and 5 for 300 to 500, 8 and 9 for 500 to 1000.
  // Levels 14 and 15 show that the reward does not rise again there.
  for (const Case c : {Case{0, 300}, Case{4, 300}, Case{5, 500}, Case{8, 500}, Case{9, 1000}, Case{14, 1000},
                       Case{15, 1000}}) {
    SCOPED_TRACE(c.level);
    GoalScene g;
    test_support::GameState::setInt("level_number", c.level);
    test_support::GameState::setInt("cashin", 75);
    g.arrive();
    // coins() adds the stored balance and what the script still holds. As the stored part stays at
    // 75, the whole reward must be in the script's share.
    EXPECT_EQ(g.coins(), 75 + c.paid);
    EXPECT_EQ(test_support::GameState::getInt("cashin"), 75) << "stored with the rest at completion";
    EXPECT_EQ(test_support::GameState::getInt("level_number"), c.level) << "arrival leaves the level alone";
  }
}

TEST(ParkingbarScriptTest, DrivingInFreezesTheVehicleAndHandsOverToTheFinishCamera) {
  GoalScene g;
  // Set beforehand so that the arrival has something to clear.
  g.anim->setBool("cal", true);
  g.body->setVelocity({0, 0, 15});
  // The front of the vehicle has 25 - 3.5 = 21.5 m to go, about 1.4 s at 15 m/s, so 3 s is ample.
  // This test enters through the physics, not through arrive().
  ASSERT_TRUE(g.runUntil([&] { return g.body->isKinematic(); }, 3));
  EXPECT_FALSE(g.anim->getBool("cal"));
  // The comparison also fixes the order: the driving camera goes off before the finish camera
  // comes on, and the controls go last.
  EXPECT_EQ(g.switches, (Lines{"rccam off", "finalCam on", "shashka on", "rcpanel off"}));
  EXPECT_EQ(g.coins(), 300);

  const Vec3 parked = g.truck->transform.position();
  // Unfrozen, the vehicle would cover up to 15 m in this second. It also stays below the
  // five-second delay, so the points panel must still be off.
  g.e.runFor(1);
  EXPECT_EQ(g.truck->transform.position(), parked) << "physics no longer moves the vehicle";
  EXPECT_FALSE(g.pointsPanel->activeSelf());
}

TEST(ParkingbarScriptTest, PointsPanelAndTimeBarFiveSecondsOfGameTimeAfterArrival) {
  GoalScene g;
  const double arrived = engine::Time::time();
  g.arrive();
  ASSERT_TRUE(g.runUntil([&] { return g.pointsPanel->activeSelf(); }, 6));
  // The delay ends on the first frame at or after 5 s, which gives a window one frame wide. The
  // 1e-9 absorbs rounding in the summed frame times.
  EXPECT_GE(engine::Time::time(), arrived + 5 - 1e-9);
  EXPECT_LT(engine::Time::time(), arrived + 5 + kFrame);
  EXPECT_TRUE(g.script->tslider);
  EXPECT_FALSE(g.script->sslider);
}

TEST(ParkingbarScriptTest, VehicleWithoutABodyStillArrives) {
  GoalScene g;
  engine::SceneObject& bumper = g.e.scene().create("Bumper", g.truck);  // no body of its own
  bumper.tag = "Player";
  auto& box = bumper.addComponent<engine::BoxCollider>();
  g.script->onTriggerEnter(box);
  // The body sits on the parent truck. The script looks for one on the collider's own object,
  // finds none and carries on with the reward, the cameras and the tally.
  EXPECT_FALSE(g.body->isKinematic()) << "only the entering collider's own object is frozen";
  EXPECT_EQ(g.coins(), 300);
  EXPECT_FALSE(g.rccam->activeSelf());
  EXPECT_TRUE(g.runUntil([&] { return g.script->tslider; }, 6));
}

TEST(ParkingbarScriptTest, BarsCountFrameByFrameAndHandOverOnTheFrameAfterTheirTarget) {
  constexpr double kStep = 0.025;  // time and bonus bars add 1.0 a frame, the stunts bar 1.25
  GoalScene g;
  g.smallTargets(20, 30, 10);
  g.arrive();
  // The frame that raises tslider does not count yet, so the first step of the bar is the next
  // frame.
  ASSERT_TRUE(g.runUntil([&] { return g.script->tslider; }, 6, kStep));
  ASSERT_FLOAT_EQ(engine::Time::deltaTime(), 0.025f);
  const int before = g.coins();

  for (int frame = 1; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    g.e.frame(kStep);
    EXPECT_FLOAT_EQ(g.timeBar->value(), static_cast<float>(frame));
    EXPECT_EQ(g.timeText->text, "+" + std::to_string(frame));
    EXPECT_TRUE(g.script->tslider);
  }
  EXPECT_EQ(g.coins(), before) << "nothing is paid while counting";

  // On frame 20 the bar reaches 20 but its flag stays up. Only the next frame finds the target
  // reached, pays the 20 and starts the stunts bar, which does not step in that frame.
  g.e.frame(kStep);  // 21st: the hand-over
  EXPECT_FALSE(g.script->tslider);
  EXPECT_TRUE(g.script->sslider);
  EXPECT_EQ(g.coins(), before + 20);
  // The arrival reward of 300 plus the time bar's 20: this field sums what was earned and leaves
  // out any earlier balance.
  EXPECT_EQ(g.script->cashnmber, 320);
  EXPECT_EQ(g.stuntsBar->value(), 0);
  EXPECT_EQ(g.timeText->text, "+20");

  g.e.frame(kStep);  // 22nd: the stunts bar's first step
  EXPECT_FLOAT_EQ(g.stuntsBar->value(), 1.25f);
  // The label and dumpingvalue show the whole part of the bar's 1.25.
  EXPECT_EQ(g.stuntsText->text, "+1");
  EXPECT_EQ(g.script->dumpingvalue, 1);

  // The first step was frame 22, so the 24th falls on frame 45: 24 x 1.25 = 30.
  for (int frame = 23; frame <= 45; ++frame) g.e.frame(kStep);  // 24 steps of 1.25 reach 30
  EXPECT_FLOAT_EQ(g.stuntsBar->value(), 30);
  EXPECT_TRUE(g.script->sslider);
  g.e.frame(kStep);  // 46th: hand-over to the bonus bar
  EXPECT_TRUE(g.script->bslider);
  EXPECT_EQ(g.coins(), before + 50);
  EXPECT_EQ(g.bonusBar->value(), 0);

  // Frame 46 only handed over, so the ten steps of 1.0 are frames 47 to 56.
  for (int frame = 47; frame <= 56; ++frame) g.e.frame(kStep);
  EXPECT_FLOAT_EQ(g.bonusBar->value(), 10);
  EXPECT_EQ(g.bonusText->text, "+10");
  EXPECT_EQ(g.cashEarned->text, "");
  g.e.frame(kStep);  // 57th: the last hand-over
  EXPECT_FALSE(g.script->bslider);
  EXPECT_EQ(g.coins(), before + 60);
  // 300 + 20 + 30 + 10. The text is filled in at the last hand-over, two seconds before the
  // complete panel appears.
  EXPECT_EQ(g.cashEarned->text, " 360");
  EXPECT_FALSE(g.completePanel->activeSelf()) << "the complete panel waits two seconds";
}

TEST(ParkingbarScriptTest, CoinsEarnedShowsEveryCoinTheCompletionPaid) {
  GoalScene g;
  test_support::GameState::setInt("level_number", 9);
  test_support::GameState::setInt("cashin", 250);
  // 40 + 60 + 20 = 120 from the bars. The 250 already owned belongs in the stored balance but not
  // in the coins earned.
  g.smallTargets(40, 60, 20);
  g.arrive();
  ASSERT_TRUE(g.runToCompletion());
  EXPECT_EQ(g.cashEarned->text, " 1120") << "the level-9 arrival reward of 1000 and the bars' 120";
  EXPECT_EQ(test_support::GameState::getInt("cashin"), 250 + 1120);
  EXPECT_EQ(g.timeText->text, "+40");
  EXPECT_EQ(g.stuntsText->text, "+60");
  EXPECT_EQ(g.bonusText->text, "+20");
}

TEST(ParkingbarScriptTest, TheHudCoinBoxShowsTheBalanceAfterEveryPayment) {
  GoalScene g;
  auto& hud = g.e.scene().create("cash").addComponent<engine::Text>();
  hud.text = " 250";
  // GoalScene leaves this field unset, so the other tests run without a coin box.
  g.script->cashText = &hud;
  test_support::GameState::setInt("level_number", 5);
  test_support::GameState::setInt("cashin", 250);
  g.smallTargets(20, 30, 10);
  g.arrive();
  // 250 + 500. The box runs ahead of the stored balance, which still reads 250 until completion;
  // the last check of the test confirms that the two meet.
  EXPECT_EQ(hud.text, " 750") << "the arrival reward, 300 and 200";
  ASSERT_TRUE(g.runUntil([&] { return g.script->sslider; }, 10));
  EXPECT_EQ(hud.text, " 770") << "the time bar";
  ASSERT_TRUE(g.runToCompletion());
  EXPECT_EQ(hud.text, " 810");
  EXPECT_EQ(hud.text, " " + std::to_string(test_support::GameState::getInt("cashin")));
}

TEST(ParkingbarScriptTest, CompletionAdvancesTheLevelAndRaisesCompareOnlyUpward) {
  struct Case {
    int level, compare, levelAfter, compareAfter;
  };
  // The furthest level becomes the larger of its old value and the new level. Replaying level 3
  // with 7 reached gives 4 and leaves 7; finishing 14 with 10 reached lifts it to 15.
  for (const Case c :
       {Case{3, 7, 4, 7}, Case{14, 10, 15, 15}, Case{14, 14, 15, 15}, Case{3, 3, 4, 4}, Case{0, 0, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " " << c.compare);
    GoalScene g;
    test_support::GameState::setInt("level_number", c.level);
    test_support::GameState::setInt("compare", c.compare);
    g.smallTargets();
    g.arrive();
    ASSERT_TRUE(g.runToCompletion());
    EXPECT_EQ(test_support::GameState::getInt("level_number"), c.levelAfter);
    EXPECT_EQ(test_support::GameState::getInt("compare"), c.compareAfter);
    EXPECT_FALSE(g.script->unlockL);
  }
}

// A disk that fills up at the completion, at the first write or half-way
// through: the coins, the level, the furthest level and the score's records
// are all stored or none is, and the complete dialog says so.
TEST(ParkingbarScriptTest, ACompletionIsStoredWholeOrNotAtAll) {
  // -1 lets every write through, 0 fails the first, and 1 and 3 let some succeed before failing,
  // which is where a half-stored completion would show.
  for (int steps : {-1, 0, 1, 3}) {
    SCOPED_TRACE("writes fail after " + std::to_string(steps));
    GoalScene g;
    LevelScore& score = g.goal->addComponent<LevelScore>();
    g.script->score = &score;
    engine::SceneObject& saveFailed = g.object("SaveFailed", false);
    g.script->saveFailedText = &saveFailed;
    test_support::GameState::setInt("level_number", 5);
    test_support::GameState::setInt("compare", 5);
    test_support::GameState::setInt("cashin", 250);
    g.smallTargets();
    score.startClock();
    // Gives the score's clock time to run, so that a saved best time is above 0 and can be told
    // from a record that was not stored.
    g.e.runFor(1);
    g.arrive();
    ASSERT_TRUE(g.runUntil([&] { return g.script->bslider; }, 30));
    // Switched on only once the last bar is counting, so the arrival and the earlier bars run
    // normally and the failure meets the completion's writes.
    engine::PreferenceStore::failWritesAfterForTesting(steps);
    const bool completed = g.runToCompletion();
    // Undone before the assertions, because ASSERT_TRUE returns from the test on failure and the
    // setting, which belongs to no object, would carry over into later tests.
    engine::PreferenceStore::failWritesAfterForTesting(-1);
    ASSERT_TRUE(completed);
    ASSERT_TRUE(g.completePanel->activeSelf());
    const bool saved = steps < 0;
    EXPECT_EQ(test_support::GameState::getInt("cashin"), saved ? 250 + 500 + 60 : 250);
    EXPECT_EQ(test_support::GameState::getInt("level_number"), saved ? 6 : 5);
    EXPECT_EQ(test_support::GameState::getInt("compare"), saved ? 6 : 5);
    // The records go under level 5, the one just finished, although the stored level has moved on
    // to 6 by then.
    EXPECT_EQ(test_support::GameState::getInt("stars_5"), saved ? 3 : 0);
    EXPECT_EQ(test_support::GameState::getInt("best_time_5") > 0, saved);
    EXPECT_EQ(saveFailed.activeSelf(), !saved);
    EXPECT_EQ(g.log.startingWith("level complete: the progress could not be saved").size(), saved ? 0u : 1u);
  }
}

TEST(ParkingbarScriptTest, CompletionTwoSecondsAfterTheLastBarMutesAndCallsTheEndOfGameAds) {
  struct Case {
    const char* name;
    float timeScale;
  };
  for (const Case c : {Case{"driving", 1}, Case{"arrived during a stunt", 0.3f}}) {
    SCOPED_TRACE(c.name);
    GoalScene g;
    engine::Time::setTimeScale(c.timeScale);
    g.smallTargets();
    g.arrive();
    ASSERT_TRUE(g.runUntil([&] { return g.script->bslider; }, 30));
    // The flag rises when the bonus bar starts and drops at its hand-over, so the two waits
    // together find the end of the last bar.
    ASSERT_TRUE(g.runUntil([&] { return !g.script->bslider; }, 30));
    const double lastBar = engine::Time::time();
    EXPECT_TRUE(g.state.calls().empty()) << "no ad before the complete panel";
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);

    ASSERT_TRUE(g.runUntil([&] { return g.completePanel->activeSelf(); }, 30));
    EXPECT_GE(engine::Time::time(), lastBar + 2 - 1e-9);
    // A frame advances game time by the scaled step, 0.3 / 60 = 0.005 s in the second case. The
    // two seconds are game time too, and take about 6.7 s of frames there.
    EXPECT_LT(engine::Time::time(), lastBar + 2 + c.timeScale * kFrame + 1e-9);
    EXPECT_FALSE(g.pointsPanel->activeSelf());
    EXPECT_EQ(g.log.startingWith("Successs").size(), 1u);
    EXPECT_EQ(g.log.startingWith("SBB"), Lines{"SBB DS"});
    EXPECT_LT(lineIndex(g.log, "Successs"), lineIndex(g.log, "SBB DS"));
    // The comparison covers order as well: first the end-of-game interstitial, then the two
    // banners.
    Calls expected = test_support::endOfGameInterstitial();
    expected.push_back({"showBanner", {"banner-1", "false"}});
    expected.push_back({"showBanner", {"big-1", "true"}});
    EXPECT_EQ(g.state.calls(), expected);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.timeScale)
        << "the complete panel leaves the time scale alone";
  }
}

TEST(ParkingbarScriptTest, SecondEntryPaysAgainAndRunsTheTallyAgainButAdvancesTheLevelOnce) {
  GoalScene g;
  test_support::GameState::setInt("level_number", 2);
  g.smallTargets();
  g.arrive();
  // The first tally is shown at 5 s, takes about 1.4 s and completes 2 s later, near 8.4 s. The
  // second arrival's delay ends at 4 + 5 = 9 s, just after that.
  g.e.runFor(4);
  g.arrive();  // its Ddelay ends after the first completion
  EXPECT_EQ(g.coins(), 600);

  ASSERT_TRUE(g.runToCompletion());
  EXPECT_EQ(test_support::GameState::getInt("level_number"), 3);
  EXPECT_EQ(test_support::GameState::getInt("compare"), 3);
  EXPECT_EQ(test_support::GameState::getInt("cashin"), 600 + 20 + 30 + 10);
  // The first completion has switched the panel off, so the wait that follows can only be
  // satisfied by the second delay.
  EXPECT_FALSE(g.pointsPanel->activeSelf());

  ASSERT_TRUE(g.runUntil([&] { return g.pointsPanel->activeSelf(); }, 2)) << "the second Ddelay";
  ASSERT_TRUE(g.runUntil([&] { return g.log.startingWith("Successs").size() == 2; }, 5));
  EXPECT_EQ(test_support::GameState::getInt("level_number"), 3) << "advanced once per load";
  EXPECT_EQ(test_support::GameState::getInt("compare"), 3);
  // The bars are already full: each hands over at once and pays the last amount counted (the bonus, 10).
  EXPECT_EQ(test_support::GameState::getInt("cashin"), 600 + 20 + 30 + 10 + 3 * 10);
  // 2 x 300 for the arrivals, 60 for the first tally and 3 x 10 for the second. The sum runs on
  // across completions.
  EXPECT_EQ(g.cashEarned->text, " 690") << "both arrivals and both tallies";
  EXPECT_EQ(g.state.calls().size(), 8u) << "the end-of-game ads twice";
}

TEST(ParkingbarScriptTest, OuterIsLookedUpOnlyWhenTheDelayFlagIsOne) {
  struct Case {
    const char* name;
    int flag;
    bool outerExists;
    bool brought;
  };
  // Only the value 1 turns the lookup on, so 2 behaves like 0. With the flag at 1 and no such
  // object, the completion must still go through.
  const Case cases[] = {{"flag 0", 0, true, false},
                        {"flag 1", 1, true, true},
                        {"flag 1, no Outer", 1, false, false},
                        {"flag 2", 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoalScene g;
    test_support::GameState::setInt("EnableDelayForbuttonsOnDialogs", c.flag);
    engine::SceneObject& outer = g.e.scene().create(c.outerExists ? "Outer" : "Inner");
    auto& buttons = outer.addComponent<engine::Animator>();
    // Starts disabled, so finding it enabled afterwards shows that the completion found the object
    // and switched its buttons on.
    buttons.setEnabled(false);
    g.smallTargets();
    g.arrive();
    ASSERT_TRUE(g.runToCompletion());
    EXPECT_EQ(g.script->outerr, c.brought ? &outer : nullptr);
    EXPECT_EQ(buttons.enabled(), c.brought);
  }
}

TEST(ParkingbarScriptTest, TargetsAreDrawnTimerFirstThenStunterThenBonuser) {
  for (const uint64_t seed : {1ull, 7ull, 20240601ull}) {
    SCOPED_TRACE(seed);
    // The expected numbers come from the same seed, drawn in the order the script must use. A
    // changed order, or an extra draw before these, gives other targets.
    engine::Random::seed(seed);
    const int timer = engine::Random::range(20, 101);
    const int stunter = engine::Random::range(30, 150);
    const int bonuser = engine::Random::range(10, 50);

    // A bare engine instead of GoalScene, whose constructor already runs the first frame and would
    // draw the targets before the seed could be set again.
    engine::Engine e;
    auto& script = e.scene().create("ParkingGoal").addComponent<ParkingbarScript>();
    // Seeded after the object exists and right before the frame, so draws made during creation
    // cannot shift the sequence.
    engine::Random::seed(seed);
    e.frame(kFrame);
    EXPECT_EQ(script.Timer, timer);
    EXPECT_EQ(script.stunter, stunter);
    EXPECT_EQ(script.bonuser, bonuser);
  }
}

TEST(ParkingbarScriptTest, TimedSequencesStartByName) {
  // Makes the sequences known by name; the two lookups below rely on it.
  registerCourseOperations();
  GoalScene g;
  const engine::Operation* ddelay = engine::Reflection::find("ParkingbarScript", "Ddelay");
  const engine::Operation* completed = engine::Reflection::find("ParkingbarScript", "completed");
  ASSERT_NE(ddelay, nullptr);
  ASSERT_NE(completed, nullptr);

  // Runs the sequence without an arrival. The checks at 4.9 s and 5.1 s bracket its five-second
  // delay.
  ddelay->call(g.script, {});
  g.e.runFor(4.9);
  EXPECT_FALSE(g.pointsPanel->activeSelf());
  g.e.runFor(0.2);
  EXPECT_TRUE(g.pointsPanel->activeSelf());

  g.script->invoke("completed", 1);  // a delayed call: 1 s, then the sequence's own 2 s
  g.e.runFor(2.9);
  EXPECT_TRUE(g.log.startingWith("Successs").empty());
  g.e.runFor(0.2);
  // Ddelay's own tally cannot add a second line yet. Even the smallest targets, 20, 30 and 10,
  // need 1.35 s plus the 2 s wait, so 8.35 s at the earliest, and this check is at 8.2 s.
  EXPECT_EQ(g.log.startingWith("Successs").size(), 1u);
  EXPECT_TRUE(g.completePanel->activeSelf());
}

}  // namespace
}  // namespace course
