/*
 * Checks three animating behaviours by running a small scene frame by frame and reading back fill
 * amounts and transforms. Each test builds its own engine, adds the behaviour under test, sets its
 * public fields and then advances time with frame or runFor. Simple cases compare with hand-worked
 * results within a tolerance. The two frame-by-frame comparison tests instead drive a twin object
 * through the plain Transform calls and demand exact equality, which guards the cached turn and
 * the shortened quaternion products in the update methods.
 */
#include <gtest/gtest.h>

#include "effects/fin_spinner.h"
#include "effects/spinner_script.h"
#include "effects/turning_sky.h"
#include "effects_test_support.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace effects {
namespace {

using engine::Vec3;
using test::kFrame;

// The tolerance is absolute and per component. Rotations are checked here through the axes they
// turn, because a quaternion and its negation are the same rotation yet differ in every non-zero
// component.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Plain pointers to components on an object in the engine's scene, so use them only while that
// engine lives.
struct Spinner {
  engine::Image* image;
  SpinnerScript* script;
};

// The image starts at 0.7 rather than empty, so a test that later reads 0 or a tiny fill shows
// that the script itself emptied it.
Spinner makeSpinner(engine::Engine& e, float time) {
  engine::SceneObject& o = e.scene().create("Spinner");
  engine::Image& image = o.addComponent<engine::Image>();
  image.fillMethod = engine::Image::FillMethod::Radial360;
  image.setFillAmount(0.7f);
  SpinnerScript& s = o.addComponent<SpinnerScript>();
  s.circularSilder = &image;
  s.time = time;
  return {&image, &s};
}

TEST(SpinnerScriptTest, FillsOverItsTimeAndTheFrameThatFillsItShowsItEmpty) {
  engine::Engine e;
  Spinner s = makeSpinner(e, 2);
  e.frame(kFrame);
  EXPECT_NEAR(s.image->fillAmount(), 1.0 / 120, 1e-6);  // emptied at start, then one frame's share
  float last = s.image->fillAmount();
  // Stays 0 if the fill never drops within 150 frames, and the lower bound below then fails.
  int resetFrame = 0;
  for (int frame = 2; frame <= 150 && resetFrame == 0; ++frame) {
    e.frame(kFrame);
    if (s.image->fillAmount() < last) resetFrame = frame;
    last = s.image->fillAmount();
    // One second of the two has passed: 60 frames of 1/120 each give 0.5.
    if (frame == 60) {
      EXPECT_NEAR(s.image->fillAmount(), 0.5, 1e-4);
    }
  }
  // 120 steps of 1/120 should fill the image exactly, but rounding in the running sum may leave it
  // just short and cost one more frame.
  EXPECT_GE(resetFrame, 120);
  EXPECT_LE(resetFrame, 121);
  // Exactly zero: the frame that completes the fill carries no remainder over into the next round.
  EXPECT_EQ(s.image->fillAmount(), 0);
  e.frame(kFrame);
  EXPECT_NEAR(s.image->fillAmount(), 1.0 / 120, 1e-6);  // and starts again
}

TEST(SpinnerScriptTest, FirstFrameWhilePausedSetsTheTimeScaleBackToOne) {
  engine::Engine e;
  engine::Time::setTimeScale(0.0001f);
  Spinner s = makeSpinner(e, 2);
  e.frame(kFrame);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  // A paused step adds about 1/120 x 0.0001, under 1e-6, while a full-speed step would add about
  // 0.008 and fail.
  EXPECT_LT(s.image->fillAmount(), 1e-5);  // emptied; the first frame's step was still paused
}

class SpinnerNoTimeTest : public ::testing::TestWithParam<float> {};

// A fill time of zero or less must not reach the image as an infinite, undefined or negative fill;
// half a second gives a wrong step many frames to show.
TEST_P(SpinnerNoTimeTest, StaysEmpty) {
  engine::Engine e;
  Spinner s = makeSpinner(e, GetParam());
  e.runFor(0.5);
  EXPECT_EQ(s.image->fillAmount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Times, SpinnerNoTimeTest, ::testing::Values(0.0f, -1.0f));

TEST(PlaneFinzRotTest, SpinsEveryPartThereIsAboutItsOwnZ) {
  engine::Engine e;
  engine::SceneObject& plane = e.scene().create("Plane");
  std::vector<engine::SceneObject*> parts;
  for (int i = 0; i < 4; ++i) parts.push_back(&e.scene().create("Fin", &plane));
  parts[3]->transform.setLocalEulerAngles({90, 0, 0});  // a part mounted on its side turns about its own z
  PlaneFinzRot& rot = plane.addComponent<PlaneFinzRot>();
  // The null entry sits in the middle, so the parts after it turn only if the loop skips it
  // instead of stopping there.
  rot.Finzz = {parts[0], nullptr, parts[2], parts[3]};
  rot.speed = 90;
  e.runFor(1.0);

  // 90 degrees per second for one second is a quarter turn about z, which carries right onto up.
  for (int i : {0, 2})
    expectNear(parts[static_cast<size_t>(i)]->transform.rotation() * Vec3::right(), Vec3::up());
  expectNear(parts[1]->transform.rotation() * Vec3::right(), Vec3::right());  // not in the list
  const engine::Quat mount = engine::Quat::euler(90, 0, 0);
  expectNear(parts[3]->transform.rotation() * Vec3::right(), mount * Vec3::up());
  expectNear(parts[3]->transform.rotation() * Vec3::forward(),
             mount * Vec3::forward());  // its own z stays put
}

TEST(PlaneFinzRotTest, ShorterAndLongerListsSpinOnlyTheFirstFour) {
  engine::Engine e;
  std::vector<engine::SceneObject*> parts;
  for (int i = 0; i < 5; ++i) parts.push_back(&e.scene().create("Fin"));
  engine::SceneObject& plane = e.scene().create("Plane");
  PlaneFinzRot& rot = plane.addComponent<PlaneFinzRot>();
  rot.speed = 90;
  rot.Finzz = {parts[0], parts[1]};
  e.runFor(1.0);
  expectNear(parts[1]->transform.rotation() * Vec3::right(), Vec3::up());
  // The list is swapped while running. Part 3 joins only now, so it has made one quarter turn by
  // the end, while part 4 lies past the limit and never moves.
  rot.Finzz = parts;
  e.runFor(1.0);
  expectNear(parts[3]->transform.rotation() * Vec3::right(), Vec3::up());
  expectNear(parts[4]->transform.rotation() * Vec3::right(), Vec3::right());
}

// The turn is worked out once for all the parts and kept while the frame time
// and speed stay; each part still ends each frame exactly where turning it on
// its own would have put it, also as the frame time and the speed change.
TEST(PlaneFinzRotTest, EachPartTurnsToTheBitAsTurningItAloneWould) {
  engine::Engine e;
  engine::SceneObject& plane = e.scene().create("Plane");
  engine::SceneObject& fin = e.scene().create("Fin", &plane);
  engine::SceneObject& twin = e.scene().create("Twin");
  for (engine::SceneObject* o : {&fin, &twin}) o->transform.setLocalEulerAngles({20, 30, 135});
  PlaneFinzRot& rot = plane.addComponent<PlaneFinzRot>();
  rot.Finzz = {&fin};
  rot.speed = 40;
  for (int i = 0; i < 120; ++i) {
    if (i == 60) rot.speed = -25;
    if (i == 90) rot.speed = 0;
    // Every seventh frame is twice as long, so the cached turn has to be replaced and then
    // replaced back, besides the speed changes at frames 60 and 90.
    e.frame(i % 7 == 3 ? 2 * kFrame : kFrame);
    // Runs after the frame so that deltaTime still holds the step the behaviour has just used.
    twin.transform.rotate({0, 0, rot.speed * engine::Time::deltaTime()});
    ASSERT_EQ(fin.transform.localRotation(), twin.transform.localRotation()) << "frame " << i;
  }
}

TEST(SCSTest, FollowsThePlayersPositionAndTurnsAboutItsOwnVertical) {
  engine::Engine e;
  engine::SceneObject& player = e.scene().create("Player");
  player.transform.setPosition({5, 2, -3});
  player.transform.setEulerAngles({45, 10, 0});
  engine::SceneObject& sky = e.scene().create("Sky");
  sky.transform.setEulerAngles({0, 0, 30});  // tilted: its own vertical is not the world's
  const engine::Quat initial = sky.transform.rotation();
  SCS& scs = sky.addComponent<SCS>();
  scs.Player = &player;
  scs.CloudsSpeed = 30;
  e.runFor(1.0);
  expectNear(sky.transform.position(), {5, 2, -3});
  // The turn is multiplied on the right, so it acts about the sky's own tilted vertical; the other
  // order would turn it about the world's. The player's own rotation plays no part.
  const engine::Quat expected = initial * engine::Quat::euler(0, 30, 0);
  expectNear(sky.transform.rotation() * Vec3::forward(), expected * Vec3::forward(), 1e-3f);
  expectNear(sky.transform.rotation() * Vec3::up(), expected * Vec3::up(), 1e-3f);

  player.transform.setPosition({-8, 0, 1});
  e.frame(kFrame);
  expectNear(sky.transform.position(), {-8, 0, 1});
}

// Under a turned, scaled parent, with the frame time and the rate changing:
// each frame ends exactly where moving to the player and turning by
// Transform::rotate would have put the sky.
TEST(SCSTest, EachFrameLandsToTheBitWhereSetPositionAndRotateWould) {
  engine::Engine e;
  engine::SceneObject& player = e.scene().create("Player");
  engine::SceneObject& frame = e.scene().create("Frame");
  frame.transform.setPositionAndRotation({3, -1, 2}, engine::Quat::euler(10, 70, 5));
  frame.transform.setLocalScale({2, 2, 2});
  engine::SceneObject& sky = e.scene().create("Sky", &frame);
  // The twin shares the parent, so both world positions pass through the same turn, offset and
  // scale on their way to local ones.
  engine::SceneObject& twin = e.scene().create("Twin", &frame);
  for (engine::SceneObject* o : {&sky, &twin}) o->transform.setLocalEulerAngles({0, 0, 30});
  SCS& scs = sky.addComponent<SCS>();
  scs.Player = &player;
  scs.CloudsSpeed = 30;
  for (int i = 0; i < 120; ++i) {
    if (i == 60) scs.CloudsSpeed = -12;
    player.transform.setPosition({0.5f * static_cast<float>(i), 2, -3});
    e.frame(i % 5 == 2 ? 3 * kFrame : kFrame);
    // The player moves before each frame and the twin copies it afterwards, so both see the same
    // target and the same time step.
    twin.transform.setPosition(player.transform.position());
    twin.transform.rotate({0, scs.CloudsSpeed * engine::Time::deltaTime(), 0});
    ASSERT_EQ(sky.transform.localPosition(), twin.transform.localPosition()) << "frame " << i;
    ASSERT_EQ(sky.transform.localRotation(), twin.transform.localRotation()) << "frame " << i;
  }
}

TEST(SCSTest, WithoutAPlayerStaysAndDoesNotTurn) {
  engine::Engine e;
  engine::SceneObject& sky = e.scene().create("Sky");
  sky.transform.setPosition({1, 2, 3});
  SCS& scs = sky.addComponent<SCS>();
  scs.CloudsSpeed = 30;
  e.runFor(1.0);
  expectNear(sky.transform.position(), {1, 2, 3});
  // Exact equality holds because update returns before it touches the transform when there is no
  // player.
  EXPECT_EQ(sky.transform.rotation(), engine::Quat::identity());
}

}  // namespace
}  // namespace effects
