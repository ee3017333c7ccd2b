/*
 * Exercises the components that move a widget or scene object over time: Animator, ScalePulse and
 * LegacyAnimation. Each test builds its own Engine, attaches a component to a scene object,
 * advances time with runFor or frame, and reads the result back from the transform, the
 * RectTransform or the image colour. The Animator tests cover states, clocks, the default state,
 * bool transitions and looping; the others pin down what pause, disable, stop and restart do to
 * the pose. Two swing tests compare against a twin object bit for bit, so the order and types of
 * their arithmetic matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/legacy_animation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scale_pulse.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A panel that slides in from the left, grows and fades in over half a second.
AnimatorState slideIn() {
  AnimatorState s;
  s.duration = 0.5f;
  // Linear, so a test can work out the pose at a given time: halfway through, x is -400 * 0.5 =
  // -200 and the scale is 0.5 + 0.5 * 0.5 = 0.75.
  s.ease = Ease::Linear;
  s.anchoredPosition = Track<Vec2>{{-400, 0}, {0, 0}};
  s.localScale = Track<Vec3>{{0.5f, 0.5f, 0.5f}, {1, 1, 1}};
  s.imageAlpha = Track<float>{0, 1};
  return s;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : panel(e.scene().create("CarcPanell")) {
    rect = &panel.addComponent<RectTransform>();
    image = &panel.addComponent<Image>();
    animator = &panel.addComponent<Animator>();
    animator->addState("CntPanel2", slideIn());
  }

  // Must stay declared before panel: members are built in this order, and panel's initialiser
  // already calls e.scene().
  Engine e;
  SceneObject& panel;
  RectTransform* rect = nullptr;
  Image* image = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlayAppliesTheStartPoseAtOnceAndReachesTheEndPoseAfterTheDuration) {
  animator->play("CntPanel2");
  EXPECT_EQ(animator->currentState(), "CntPanel2");
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -400);
  EXPECT_FLOAT_EQ(image->color.a, 0);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);

  e.runFor(0.25);
  // Half of the 0.5 s has passed. The tolerance of 0.04 stands for 0.02 s, a little more than one
  // 1/60 s frame; 15 of the 400 units allow about the same.
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 0.04f);
  EXPECT_NEAR(rect->anchoredPosition.x, -200, 15);
  EXPECT_NEAR(panel.transform.localScale().x, 0.75f, 0.02f);

  // 0.55 s in total overshoots the duration. A state that does not loop holds at 1 and lands on
  // its end values, hence the exact comparisons.
  e.runFor(0.3);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 1);
  EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(panel.transform.localScale(), (Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(image->color.a, 1);

  // A finished state no longer writes: code may move the panel afterwards.
  rect->anchoredPosition = {50, 0};
  e.runFor(0.1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 50);
}

TEST_F(AnimatorTest, PlayRestartsTheCurrentState) {
  animator->play("CntPanel2");
  e.runFor(0.4);
  animator->play("CntPanel2");
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -400);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
}

TEST_F(AnimatorTest, AnUnknownStateWritesOneLogLineAndChangesNothing) {
  animator->play("CntPanel2");
  e.runFor(0.2);
  const Vec2 before = rect->anchoredPosition;
  const float timeBefore = animator->normalizedTime();
  {
    test::LogCapture log;
    animator->play("CntPanel9");
    // ASSERT ends the test if the count is wrong, since the next lines index lines[0]. The log
    // line has to name both the state and the object.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("CntPanel9"), std::string::npos);
    EXPECT_NE(log.lines[0].find("CarcPanell"), std::string::npos);
  }
  EXPECT_EQ(animator->currentState(), "CntPanel2");
  EXPECT_EQ(rect->anchoredPosition, before);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), timeBefore);
}

struct ClockCase {
  const char* name;
  bool unscaled;
  float timeScale;
  float expectedNormalizedTime;  // after 0.5 s of real time
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface rather than TestWithParam: AnimatorTest already derives from ::testing::Test,
// and a second Test base would be ambiguous.
class AnimatorClockTest : public AnimatorTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(AnimatorClockTest, ProgressFollowsTheChosenClock) {
  const ClockCase& c = GetParam();
  animator->unscaledTime = c.unscaled;
  Time::setTimeScale(c.timeScale);
  animator->play("CntPanel2");
  e.runFor(0.5);
  EXPECT_NEAR(animator->normalizedTime(), c.expectedNormalizedTime, 0.02f);
  EXPECT_NEAR(rect->anchoredPosition.x, -400 * (1 - c.expectedNormalizedTime), 8);
}

// The state lasts 0.5 s, so 0.5 s of real time at scale 0.5 is 0.25 s on the scaled clock and
// gives 0.5. The lambda puts the case name into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Animator, AnimatorClockTest,
                         ::testing::Values(ClockCase{"ScaledRuns", false, 1, 1},
                                           ClockCase{"ScaledHalfSpeed", false, 0.5f, 0.5f},
                                           ClockCase{"ScaledHeldAtZero", false, 0, 0},
                                           ClockCase{"UnscaledIgnoresZero", true, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorEnableTest, EnablingPlaysTheDefaultStateWithItsDelay) {
  Engine e;
  SceneObject& outer = e.scene().create("Outer");
  auto& animator = outer.addComponent<Animator>();
  // Switched off before the default state is set, so that the later setEnabled(true) is what
  // starts play.
  animator.setEnabled(false);
  AnimatorState enter;
  enter.delay = 1;
  enter.duration = 0.5f;
  enter.localScale = Track<Vec3>{{0, 0, 0}, {1, 1, 1}};
  animator.addState("Enter", enter);
  animator.defaultState = "Enter";
  e.runFor(0.5);
  EXPECT_EQ(animator.currentState(), "");
  EXPECT_EQ(outer.transform.localScale(), (Vec3{1, 1, 1}));

  animator.setEnabled(true);
  EXPECT_EQ(animator.currentState(), "Enter");
  // Enabling writes the start pose before any frame and before the delay has run; otherwise the
  // object would show at full size during the delay.
  EXPECT_EQ(outer.transform.localScale(), (Vec3{0, 0, 0}));
  e.runFor(0.9);
  EXPECT_EQ(outer.transform.localScale(), (Vec3{0, 0, 0}));  // still in the delay
  e.runFor(0.7);
  EXPECT_EQ(outer.transform.localScale(), (Vec3{1, 1, 1}));

  // Switching the object off and on again plays the entry from its start.
  outer.setActive(false);
  outer.setActive(true);
  EXPECT_EQ(outer.transform.localScale(), (Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0);
}

TEST(AnimatorParameterTest, BoolsReadFalseUntilSetAndDriveTransitions) {
  Engine e;
  SceneObject& goal = e.scene().create("Goal");
  auto& anim = goal.addComponent<Animator>();
  AnimatorState idle;
  // With a duration of 0 and equal track ends the state is a fixed pose, so y tells which state
  // was applied.
  idle.duration = 0;
  idle.localPosition = Track<Vec3>{{0, 0, 0}, {0, 0, 0}};
  AnimatorState painted;
  painted.duration = 0;
  painted.localPosition = Track<Vec3>{{0, 2, 0}, {0, 2, 0}};
  anim.addState("Idle", idle);
  anim.addState("Painted", painted);
  // The fields are the source state, the bool, the value it must have and the target state.
  anim.addTransition({"Idle", "Paint", true, "Painted"});
  anim.addTransition({"", "cal", true, "Idle"});
  anim.play("Idle");

  EXPECT_FALSE(anim.getBool("Paint"));
  EXPECT_FALSE(anim.getBool("cal"));
  anim.setBool("cal", false);
  EXPECT_FALSE(anim.getBool("cal"));

  anim.setBool("Paint", true);
  EXPECT_TRUE(anim.getBool("Paint"));
  EXPECT_FALSE(anim.getBool("cal"));
  e.frame(kFrame);
  EXPECT_EQ(anim.currentState(), "Painted");
  EXPECT_FLOAT_EQ(goal.transform.localPosition().y, 2);

  // Still true: the transition waits for its source state and does not replay its target.
  e.frame(kFrame);
  EXPECT_EQ(anim.currentState(), "Painted");

  // Paint goes false first: left true, it would meet the condition of the Idle to Painted
  // transition again once Idle is current.
  anim.setBool("Paint", false);
  anim.setBool("cal", true);
  e.frame(kFrame);
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_FLOAT_EQ(goal.transform.localPosition().y, 0);
}

TEST(AnimatorLoopTest, ALoopingStateStartsOverAndCountsItsRounds) {
  Engine e;
  SceneObject& arrow = e.scene().create("Arrow");
  auto& anim = arrow.addComponent<Animator>();
  AnimatorState bob;
  bob.duration = 1;
  bob.ease = Ease::Linear;
  bob.loop = true;
  bob.localPosition = Track<Vec3>{{0, 0, 0}, {0, 4, 0}};
  anim.addState("Bob", bob);
  anim.play("Bob");
  e.runFor(1.25);
  // normalizedTime is not wrapped: 1.25 is one full round and a quarter. The pose uses only the
  // fraction, 0.25 * 4 = 1.
  EXPECT_NEAR(anim.normalizedTime(), 1.25f, 0.02f);
  EXPECT_NEAR(arrow.transform.localPosition().y, 1, 0.1f);
}

TEST(ScalePulseTest, PulsesInPausedTimeAndRestoresTheScaleWhenDisabled) {
  Engine e;
  SceneObject& button = e.scene().create("CarcPanellbtn");
  auto& pulse = button.addComponent<ScalePulse>();
  pulse.amplitude = 0.2f;
  pulse.frequency = 1;
  // unscaledTime is left alone here, so the test relies on the pulse using the unscaled clock by
  // default.
  Time::setTimeScale(0);

  float smallest = 10, largest = 0;
  for (int i = 0; i < 30; ++i) {  // half a pulse: up to the peak
    e.frame(kFrame);
    smallest = std::min(smallest, button.transform.localScale().x);
    largest = std::max(largest, button.transform.localScale().x);
  }
  EXPECT_GE(smallest, 1.0f);
  EXPECT_NEAR(largest, 1.2f, 1e-3f);
  EXPECT_EQ(button.transform.localScale().x, button.transform.localScale().y);

  pulse.setEnabled(false);
  // Disabling restores the scale at once, without waiting for a frame.
  EXPECT_EQ(button.transform.localScale(), (Vec3{1, 1, 1}));
  e.runFor(0.3);
  EXPECT_EQ(button.transform.localScale(), (Vec3{1, 1, 1}));
}

TEST(ScalePulseTest, OnScaledTimeAPauseHoldsIt) {
  Engine e;
  SceneObject& button = e.scene().create("Hint");
  auto& pulse = button.addComponent<ScalePulse>();
  pulse.unscaledTime = false;
  Time::setTimeScale(0);
  e.runFor(0.5);
  EXPECT_EQ(button.transform.localScale(), (Vec3{1, 1, 1}));
}

TEST(LegacyAnimationTest, SwingsAboutTheRestPoseAndFreezesWhenDisabled) {
  Engine e;
  SceneObject& spikes = e.scene().create("Spikes");
  spikes.transform.setLocalPosition({5, 0, 0});
  auto& clip = spikes.addComponent<LegacyAnimation>();
  clip.moveAmplitude = {0, 1, 0};
  clip.rotateAmplitude = {0, 90, 0};
  clip.period = 2;
  EXPECT_TRUE(clip.isPlaying());  // on its own, from the rest pose

  e.runFor(0.5);  // a quarter period: the upper extreme
  // The swing is sin(2 pi t / period). At 0.5 s of 2 s it is 1, which gives y = 1 and a turn of 90
  // degrees.
  EXPECT_NEAR(spikes.transform.localPosition().y, 1, 1e-3f);
  EXPECT_FLOAT_EQ(spikes.transform.localPosition().x, 5);
  EXPECT_NEAR(spikes.transform.localRotation().eulerAngles().y, 90, 0.1f);
  e.runFor(1.0);  // three quarters: the lower extreme
  EXPECT_NEAR(spikes.transform.localPosition().y, -1, 1e-3f);

  // At 1.7 s the swing is about -0.81, so the frozen pose is neither rest nor an extreme, and a
  // later jump to either would show.
  e.runFor(0.2);
  clip.setEnabled(false);
  const Vec3 frozen = spikes.transform.localPosition();
  EXPECT_FALSE(clip.isPlaying());
  e.runFor(0.5);
  EXPECT_EQ(spikes.transform.localPosition(), frozen);
}

TEST(LegacyAnimationTest, StopHoldsThePoseAndPlayStartsAgainFromRest) {
  Engine e;
  SceneObject& saw = e.scene().create("Saw");
  auto& clip = saw.addComponent<LegacyAnimation>();
  clip.moveAmplitude = {2, 0, 0};
  clip.play();
  e.runFor(0.25);
  clip.stop();
  EXPECT_FALSE(clip.isPlaying());
  const Vec3 held = saw.transform.localPosition();
  // The period is not set: a peak at 0.25 s relies on a default of 1 s.
  EXPECT_NEAR(held.x, 2, 1e-3f);
  e.runFor(0.3);
  EXPECT_EQ(saw.transform.localPosition(), held);

  clip.play();
  EXPECT_TRUE(clip.isPlaying());
  // play goes back to the rest pose before the next frame runs, so stop followed by play is not a
  // resume.
  EXPECT_EQ(saw.transform.localPosition(), (Vec3{0, 0, 0}));
}

// The clip's clock wraps at the period and the pose follows the sine of it.
// Frame after frame, over short frames and frames longer than two periods,
// a still and then a turning swing, the pose is to the bit the rest pose
// offset by the amplitudes times sin(2 pi fmod(clock, period) / period).
TEST(LegacyAnimationTest, EachFramePosesToTheBitFromTheWrappedClock) {
  Engine e;
  Time::setTimeScale(1);
  SceneObject& spikes = e.scene().create("Spikes");
  const Vec3 restPosition{5, -2, 1};
  const Quat restRotation = Quat::euler(20, 40, 10);
  spikes.transform.setLocalPositionAndRotation(restPosition, restRotation);
  // The expected pose passes through a second transform by the same setter, so any rounding done
  // there applies to both sides and the comparison can be exact.
  SceneObject& twin = e.scene().create("Twin");
  auto& clip = spikes.addComponent<LegacyAnimation>();
  clip.moveAmplitude = {0, 0.25f, 0.5f};
  clip.period = 0.15f;
  double clock = 0;
  for (int i = 0; i < 200; ++i) {
    // The frames before this check a swing without rotation. The change comes in mid-swing and
    // must not restart the clip's clock.
    if (i == 120) clip.rotateAmplitude = {0, 30, 0};
    const double frame = i % 9 == 4 ? 1.0 / 3 : 1.0 / 60;  // a third of a second is over two periods
    e.frame(frame);
    // The frame is narrowed to float, then added to a double clock; another type at either step
    // can change the last bits. Example: four short frames reach 0.0667, the long fifth makes 0.4,
    // the remainder by 0.15 is 0.1, and the swing is sin(240 degrees), about -0.866.
    clock = std::fmod(clock + static_cast<float>(frame), static_cast<double>(clip.period));
    const float swing = static_cast<float>(std::sin(2 * kPiDouble * clock / clip.period));
    const Vec3 angles = clip.rotateAmplitude * swing;
    twin.transform.setLocalPositionAndRotation(restPosition + clip.moveAmplitude * swing,
                                               restRotation * Quat::euler(angles.x, angles.y, angles.z));
    ASSERT_EQ(spikes.transform.localPosition(), twin.transform.localPosition()) << "frame " << i;
    ASSERT_EQ(spikes.transform.localRotation(), twin.transform.localRotation()) << "frame " << i;
  }
}

// A swing that turns nothing puts back the rest rotation on every frame, also
// after something else turned the object in between or a turning swing ended.
struct StillSwingCase {
  const char* name;
  bool turnedByOthers;  // another writer sets the rotation before the frame
  bool turnedBefore;    // the swing turned on the frames before
};

void PrintTo(const StillSwingCase& c, std::ostream* os) { *os << c.name; }

class LegacyAnimationStillSwingTest : public ::testing::TestWithParam<StillSwingCase> {};

TEST_P(LegacyAnimationStillSwingTest, PosesTheRestRotationToTheBit) {
  const StillSwingCase& c = GetParam();
  Engine e;
  Time::setTimeScale(1);
  SceneObject& spikes = e.scene().create("Spikes");
  const Quat restRotation = Quat::euler(20, 40, 10);
  spikes.transform.setLocalPositionAndRotation({5, -2, 1}, restRotation);
  SceneObject& twin = e.scene().create("Twin");
  twin.transform.setLocalRotation(restRotation);
  auto& clip = spikes.addComponent<LegacyAnimation>();
  clip.moveAmplitude = {0, 0.25f, 0};
  clip.period = 0.5f;
  if (c.turnedBefore) clip.rotateAmplitude = {0, 30, 0};
  // 20 frames are 1/3 s, two thirds of the period. The swing is then about -0.87, so an amplitude
  // of 30 degrees has turned the object by some -26 degrees.
  for (int i = 0; i < 20; ++i) e.frame(kFrame);
  if (c.turnedBefore) {
    ASSERT_NE(spikes.transform.localRotation(), twin.transform.localRotation());
  }
  clip.rotateAmplitude = {};
  for (int i = 0; i < 3; ++i) {
    // Writes 15, 30, then 45 degrees just before the frame. A clip that skipped the rotation for
    // having nothing to turn would leave that angle standing.
    if (c.turnedByOthers)
      spikes.transform.setLocalRotation(Quat::euler(0, 0, 15.0f * static_cast<float>(i + 1)));
    e.frame(kFrame);
    ASSERT_EQ(spikes.transform.localRotation(), twin.transform.localRotation()) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(LegacyAnimation, LegacyAnimationStillSwingTest,
                         ::testing::Values(StillSwingCase{"TurnedByOthers", true, false},
                                           StillSwingCase{"AfterATurningSwing", false, true},
                                           StillSwingCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LegacyAnimationTest, PlaysByItselfWhenItsObjectIsSwitchedOn) {
  Engine e;
  SceneObject& spikes = e.scene().create("Spikes");
  spikes.setActive(false);
  auto& clip = spikes.addComponent<LegacyAnimation>();
  clip.moveAmplitude = {0, 1, 0};
  // Adding the clip to an inactive object does not start it; setActive(true) does, without a call
  // to play.
  EXPECT_FALSE(clip.isPlaying());
  spikes.setActive(true);
  EXPECT_TRUE(clip.isPlaying());
  e.runFor(0.25);
  EXPECT_NEAR(spikes.transform.localPosition().y, 1, 1e-3f);
}

}  // namespace
}  // namespace engine
