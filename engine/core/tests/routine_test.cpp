/*
 * Steps an engine by hand and checks in which frame, and after how much scaled or real time, a
 * waiting routine goes on. A test puts a behaviour that records its own progress on an object,
 * starts one of its routines and then moves the clock with frame or runFor. Because the clock
 * follows the frame lengths passed in, resumes can be checked to the exact frame or to within one
 * frame. The Engine has to be created before Time is read or set, since Time looks at the running
 * engine's clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace {

using engine::Engine;
using engine::Routine;

class Waiter : public engine::Behaviour {
  BY_BEHAVIOUR(Waiter)
 public:
  // Stays negative until note() runs. Loops and checks below read a negative value as "still
  // waiting", which works because real time since start begins at 0.
  double resumedAt = -1;  // real time at resume
  long long resumedFrame = -1;
  int steps = 0;

  Routine waitScaled(double s) {
    co_await engine::seconds(s);
    note();
  }
  Routine waitReal(double s) {
    co_await engine::realSeconds(s);
    note();
  }
  Routine twoSteps() {
    ++steps;
    co_await engine::nextFrame();
    ++steps;
    co_await engine::seconds(1);
    ++steps;
  }
  Routine child() {
    co_await engine::seconds(1);
    ++steps;
  }
  // The child adds one to steps at its end and this routine adds another once it has control back,
  // so a count of 2 shows that both ran through.
  Routine parent() {
    co_await child();
    ++steps;
    note();
  }
  void textoff() { ++steps; }

 private:
  void note() {
    resumedAt = engine::Time::realtimeSinceStartup();
    resumedFrame = engine::Time::frameCount();
  }
};

// One row of the scale test. When resumes is false the test returns before expectedReal is
// compared, so its value does not matter there.
struct ScaleCase {
  float scale;
  double frameTime;
  bool resumes;
  double expectedReal;  // real seconds until the wait is over
};

class RoutineScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RoutineScaleTest, FiveSecondWaitFollowsTheTimeScale) {
  const ScaleCase c = GetParam();
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  engine::Time::setTimeScale(c.scale);
  e.frame(c.frameTime);  // start runs
  const double startedAt = engine::Time::realtimeSinceStartup();
  w.startRoutine(w.waitScaled(5));
  // Bounds the loop so that a wait that never ends fails the test instead of hanging it. At scale
  // 0.3 it gives up after about 16.87 s. With the clock stopped it watches 100000 real seconds,
  // 300000 frames of 1/3 s, for a resume that must not come.
  const double horizon = c.resumes ? c.expectedReal * 1.01 + 2 * c.frameTime : 100000;
  while (w.resumedAt < 0 && engine::Time::realtimeSinceStartup() - startedAt < horizon) e.frame(c.frameTime);
  if (!c.resumes) {
    EXPECT_LT(w.resumedAt, 0);
    return;
  }
  ASSERT_GE(w.resumedAt, 0);
  const double waited = w.resumedAt - startedAt;
  // The first frame at or after the deadline: never early, at most one frame late.
  EXPECT_GE(waited + 1e-6, c.expectedReal);
  // The tiny margin absorbs rounding from adding up many frame times.
  EXPECT_LE(waited, c.expectedReal + c.frameTime + 1e-6);
}

// The slow cases use frames of 1/3 s, the longest that still count in full as game time; longer
// ones would be capped and the wait would last longer than 5 / scale. At scale 0.0001 the 50000 s
// then take about 150000 frames.
INSTANTIATE_TEST_SUITE_P(Scales, RoutineScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 1.0 / 60, true, 5.0},
                                           ScaleCase{0.3f, 1.0 / 60, true, 5.0 / 0.3},
                                           ScaleCase{0.0001f, 1.0 / 3, true, 50000.0},
                                           ScaleCase{0.0f, 1.0 / 3, false, 0}));

TEST(Routine, RealTimeWaitIgnoresTheScale) {
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  // Game time now stands still, so only a wait on real time can end.
  engine::Time::setTimeScale(0);
  e.frame(0.1);
  const double startedAt = engine::Time::realtimeSinceStartup();
  w.startRoutine(w.waitReal(1.5));
  // Twenty frames make 2 s, enough for the 1.5 s wait, and the bound ends the loop if it never
  // resumes.
  for (int i = 0; i < 20 && w.resumedAt < 0; ++i) e.frame(0.1);
  ASSERT_GE(w.resumedAt, 0);
  EXPECT_NEAR(w.resumedAt - startedAt, 1.5, 0.1 + 1e-6);
}

TEST(Routine, ZeroWaitResumesOnTheNextFrameNotTheSame) {
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  e.frame(1.0 / 60);
  const long long frame = engine::Time::frameCount();
  w.startRoutine(w.waitScaled(0));
  // The routine has already run up to its wait here. Had a wait of 0 not suspended it, note()
  // would have set resumedAt by now.
  EXPECT_LT(w.resumedAt, 0);
  e.frame(1.0 / 60);
  EXPECT_EQ(w.resumedFrame, frame + 1);
}

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.startRoutine(w.twoSteps());
  EXPECT_EQ(w.steps, 1);
  e.frame(1.0 / 60);
  EXPECT_EQ(w.steps, 2);
  // The one-second wait began in the frame just run, so 1.1 s takes the clock past its end.
  e.runFor(1.1);
  EXPECT_EQ(w.steps, 3);
}

TEST(Routine, SwitchingTheObjectOffEndsItsRoutines) {
  Engine e;
  auto& parent = e.scene().create("Parent");
  auto& w = e.scene().create("W", &parent).addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.startRoutine(w.twoSteps());
  parent.setActive(false);  // an ancestor switched off counts
  parent.setActive(true);   // switching back on does not revive it
  e.runFor(2);
  // The 1 comes from the part that ran inside startRoutine. A surviving routine would have reached
  // 3 within these two seconds.
  EXPECT_EQ(w.steps, 1);
  // A switched-off object starts nothing.
  parent.setActive(false);
  // An id of 0 means that no routine was started, and the unchanged step count shows that not even
  // the part before the first wait ran.
  EXPECT_EQ(w.startRoutine(w.twoSteps()), 0u);
  EXPECT_EQ(w.steps, 1);
}

TEST(Routine, DisablingTheBehaviourAloneKeepsItsRoutines) {
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.startRoutine(w.waitScaled(0.5));
  // Only the component is disabled; its object stays active, and that is what keeps the routine
  // alive.
  w.setEnabled(false);
  e.runFor(1);
  EXPECT_GE(w.resumedAt, 0);
}

TEST(Routine, DestroyingTheObjectEndsItsRoutines) {
  Engine e;
  auto& obj = e.scene().create("W");
  auto& w = obj.addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.startRoutine(w.twoSteps());
  e.scene().destroy(obj);
  e.runFor(2);  // would use freed memory if the routine survived (sanitizer run)
  // The behaviour is gone by now and w must not be touched, so the check asks the scheduler
  // instead.
  EXPECT_EQ(e.routines().size(), 0u);
}

TEST(Routine, AwaitingAChildRoutineRunsItToItsEnd) {
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.startRoutine(w.parent());
  e.runFor(0.5);
  EXPECT_EQ(w.steps, 0);
  // Brings the total to 1.1 s, past the child's one second. The parent has no wait of its own
  // after the child, so both steps are counted by then.
  e.runFor(0.6);
  EXPECT_EQ(w.steps, 2);
}

TEST(Routine, InvokeCallsTheNamedOperationAfterItsDelay) {
  // invoke takes the operation by name, so the name has to be registered for Waiter before the
  // call.
  engine::Reflection::add<Waiter>("textoff", &Waiter::textoff);
  Engine e;
  auto& w = e.scene().create("W").addComponent<Waiter>();
  e.frame(1.0 / 60);
  w.invoke("textoff", 3);
  EXPECT_TRUE(w.isInvoking("textoff"));
  e.runFor(2.9);
  EXPECT_EQ(w.steps, 0);
  e.runFor(0.2);
  EXPECT_EQ(w.steps, 1);
  EXPECT_FALSE(w.isInvoking("textoff"));
  // Cancelled before its second is up, so two more seconds must leave the count at 1.
  w.invoke("textoff", 1);
  w.cancelInvoke("textoff");
  e.runFor(2);
  EXPECT_EQ(w.steps, 1);
}

// Routines resume in start order on the first frame their wait is over, also
// when a short wait begins after a long one, or from inside a resumed routine,
// or beside a routine that waits on a predicate.
class Chain : public engine::Behaviour {
  BY_BEHAVIOUR(Chain)
 public:
  std::vector<std::pair<char, long long>> resumed;  // which routine, in which frame
  bool flag = false;

  Routine wait(char name, double s) {
    co_await engine::seconds(s);
    resumed.emplace_back(name, engine::Time::frameCount());
  }
  // Starts the next routine while the scheduler is in the middle of resuming this one, so the list
  // of waiting routines grows during the pass over it.
  Routine thenStart(char name, double s, char next, double nextSeconds) {
    co_await engine::seconds(s);
    resumed.emplace_back(name, engine::Time::frameCount());
    startRoutine(wait(next, nextSeconds));
  }
  Routine untilFlag(char name) {
    // The lambda captures this, so the behaviour has to outlive the wait.
    co_await engine::until([this] { return flag; });
    resumed.emplace_back(name, engine::Time::frameCount());
  }
};

// Each timed wait is due halfway between two frames, such as 0.45 between 0.4 and 0.5, so rounding
// in the sum of the 0.1 s steps cannot push a resume into a neighbouring frame.
TEST(Routine, LaterShorterWaitsResumeOnTheirOwnFrame) {
  Engine e;
  auto& c = e.scene().create("C").addComponent<Chain>();
  e.frame(0.1);                                       // frame 1, t = 0.1
  c.startRoutine(c.wait('L', 9.95));                  // long: due at 10.05, frame 101
  e.frame(0.1);                                       // frame 2, t = 0.2
  c.startRoutine(c.wait('S', 0.25));                  // started later, due at 0.45: frame 5
  c.startRoutine(c.thenStart('A', 0.05, 'B', 0.25));  // A in frame 3 starts B, due at 0.55: frame 6
  c.startRoutine(c.untilFlag('P'));
  for (int i = 0; i < 4; ++i) e.frame(0.1);  // frames 3..6
  // Set between frames 6 and 7, so the predicate first holds in frame 7.
  c.flag = true;
  e.frame(0.1);  // frame 7
  const std::vector<std::pair<char, long long>> expected{{'A', 3}, {'S', 5}, {'B', 6}, {'P', 7}};
  EXPECT_EQ(c.resumed, expected);
  // Runs on from frame 7 to about frame 107, well past frame 101 where the long wait ends.
  e.runFor(10, 0.1);
  ASSERT_EQ(c.resumed.size(), 5u);
  EXPECT_EQ(c.resumed.back(), (std::pair<char, long long>{'L', 101}));
  EXPECT_EQ(e.routines().size(), 0u);
}

}  // namespace
