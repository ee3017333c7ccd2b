/*
 * Pins down what the frame loop calls, in which order and in which frame. Behaviours and systems
 * append a line per hook to the log that gLog points at, or count their calls, and each test steps
 * an engine by hand with frame(seconds) and compares. The fixture owns the log and sets gLog
 * around each test, so an engine local to the test ends while the log still exists. The last tests
 * check the clock: fixed steps, time scale and the cap on long frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

using engine::Engine;

std::vector<std::string>* gLog = nullptr;

class Recorder : public engine::Behaviour {
  BY_BEHAVIOUR(Recorder)
 public:
  std::string id = "r";
  void awake() override { put("awake"); }
  void onEnable() override { put("onEnable"); }
  void start() override { put("start"); }
  void update() override { put("update"); }
  void fixedUpdate() override { put("fixedUpdate"); }
  void lateUpdate() override { put("lateUpdate"); }
  void onGui(engine::GuiPass p) override { put(p == engine::GuiPass::Layout ? "gui:layout" : "gui:paint"); }
  void onDisable() override { put("onDisable"); }
  void onDestroy() override { put("onDestroy"); }

 private:
  void put(const char* what) {
    if (gLog) gLog->push_back(id + ":" + what);
  }
};

class UpdateOnly : public engine::Behaviour {
  BY_BEHAVIOUR(UpdateOnly)
 public:
  int updates = 0, fixedSteps = 0;
  float lastFixedDelta = 0;
  void update() override { ++updates; }
  void fixedUpdate() override {
    ++fixedSteps;
    // Inside a fixed step deltaTime() gives the step's length, which FixedStepTest expects to be
    // 0.02 whatever the time scale.
    lastFixedDelta = engine::Time::deltaTime();
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

TEST_F(FrameTest, HooksRunInFrameOrderAndStartOnceBeforeTheFirstUpdate) {
  Engine e;
  e.scene().create("A").addComponent<Recorder>();
  e.frame(0.02);
  e.frame(0.02);
  // The first frame shows no fixedUpdate, as the behaviour had not yet started; in the second it
  // comes before update.
  const std::vector<std::string> expected = {"r:awake",      "r:onEnable",   "r:start",      "r:update",
                                             "r:lateUpdate", "r:gui:layout", "r:gui:paint",  "r:fixedUpdate",
                                             "r:update",     "r:lateUpdate", "r:gui:layout", "r:gui:paint"};
  EXPECT_EQ(log, expected);
}

// A behaviour whose update loads another scene at once: the old scene's
// behaviours later in the frame's list are gone and must not be called.
class LoadsNow : public engine::Behaviour {
  BY_BEHAVIOUR(LoadsNow)
 public:
  void update() override {
    if (engine::Time::frameCount() == 3) engine::Engine::current().loadSceneNow("Next");
  }
};

TEST_F(FrameTest, BehavioursUnloadedDuringAnUpdateAreNotCalledAfterwards) {
  Engine e;
  e.registerScene("First", [](engine::Scene& s) {
    s.create("Loader").addComponent<LoadsNow>();
    // Added after the loader, so its update would come later in the same pass.
    s.create("Later").addComponent<Recorder>().id = "old";
  });
  e.registerScene("Next", [](engine::Scene& s) { s.create("New").addComponent<Recorder>().id = "new"; });
  e.loadSceneNow("First");
  e.frame(0.01);
  e.frame(0.01);
  // Drops the updates of frames 1 and 2, which were due; an old:update found below would come from
  // frame 3 or later.
  log.clear();
  e.frame(0.01);  // frame 3: the load happens inside the update loop
  e.frame(0.01);
  for (const std::string& line : log) EXPECT_NE(line, "old:update") << "called after its scene was unloaded";
  // The new scene may get its first update in frame 3 or 4; the test accepts either.
  EXPECT_NE(std::find(log.begin(), log.end(), "new:update"), log.end());
}

TEST_F(FrameTest, AnInactiveObjectWakesAndStartsOnItsFirstActiveFrame) {
  Engine e;
  auto& o = e.scene().create("A");
  // Switched off before the component is added, so awake is held back as well.
  o.setActive(false);
  o.addComponent<Recorder>();
  e.frame(0.02);
  EXPECT_TRUE(log.empty());
  o.setActive(true);
  // Both hooks run inside setActive(), while start waits for the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"r:awake", "r:onEnable"}));
  e.frame(0.02);
  EXPECT_EQ(log[2], "r:start");
  // Going off and on again must log one onDisable and no second start.
  o.setActive(false);
  o.setActive(true);
  e.frame(0.02);
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:start"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "r:onDisable"), 1);
}

// The frame loop calls each class's own hooks directly: a class that only
// inherits a hook gets its base's, one that overrides it again gets its own.
class LoudRecorder : public Recorder {
  BY_BEHAVIOUR(LoudRecorder)
 public:
  void update() override { gLog->push_back(id + ":loud update"); }
};
class QuietRecorder : public Recorder {
  BY_BEHAVIOUR(QuietRecorder)
};

TEST_F(FrameTest, EachClassGetsItsOwnOrItsInheritedHooks) {
  Engine e;
  // The id is set after the component is added, so only hooks run by the frames are counted below.
  e.scene().create("A").addComponent<LoudRecorder>().id = "loud";
  e.scene().create("B").addComponent<QuietRecorder>().id = "quiet";
  e.frame(0.02);
  e.frame(0.02);
  // Two frames give two updates but one fixedUpdate, since a new behaviour gets none in its first
  // frame.
  const std::pair<const char*, int> expected[] = {
      {"loud:loud update", 2}, {"loud:update", 0},       {"loud:fixedUpdate", 1}, {"loud:lateUpdate", 2},
      {"quiet:update", 2},     {"quiet:fixedUpdate", 1}, {"quiet:lateUpdate", 2}};
  for (const auto& [line, times] : expected)
    EXPECT_EQ(std::count(log.begin(), log.end(), line), times) << line;
}

TEST_F(FrameTest, DisabledBehavioursGetNoUpdates) {
  Engine e;
  auto& u = e.scene().create("A").addComponent<UpdateOnly>();
  e.frame(0.02);
  u.setEnabled(false);
  e.frame(0.02);
  EXPECT_EQ(u.updates, 1);
}

// Switches another behaviour on or off from its own update.
class Switcher : public engine::Behaviour {
  BY_BEHAVIOUR(Switcher)
 public:
  engine::Behaviour* target = nullptr;
  bool turnOn = true;
  void update() override {
    if (target) target->setEnabled(turnOn);
  }
};

TEST_F(FrameTest, ABehaviourSwitchedInAnEarlierUpdateFollowsItsNewStateThatFrame) {
  Engine e;
  auto& o = e.scene().create("A");
  // Added before `u`, so it updates first and its switch takes effect within the same frame.
  auto& s = o.addComponent<Switcher>();
  auto& u = o.addComponent<UpdateOnly>();
  e.frame(0.02);  // both start
  ASSERT_EQ(u.updates, 1);
  u.setEnabled(false);
  // A newcomer starts next frame, while `u` is off; then `s` turns `u` on.
  auto& newcomer = e.scene().create("B").addComponent<UpdateOnly>();
  s.target = &u;
  e.frame(0.02);
  // The newcomer gets its first update, while `u`, turned on by `s` just before its turn, goes
  // from 1 to 2.
  EXPECT_EQ(newcomer.updates, 1);
  EXPECT_EQ(u.updates, 2);

  s.turnOn = false;
  e.frame(0.02);
  EXPECT_EQ(u.updates, 2);
  EXPECT_EQ(newcomer.updates, 2);
}

// Systems log their hooks; the frame calls the ones a class overrides, its
// own or inherited, and a system added during a hook joins that very loop.
class StartingSystem : public engine::System {
 public:
  explicit StartingSystem(std::string id) : id_(std::move(id)) {}
  void frameStart() override {
    gLog->push_back(id_ + ":frameStart");
    if (spawn) {
      spawn = false;
      Engine::current().addSystem<StartingSystem>("spawned");
    }
  }
  bool spawn = false;

 protected:
  std::string id_;
};
class SteppingSystem : public StartingSystem {
 public:
  using StartingSystem::StartingSystem;
  void fixedStep(float dt) override {
    // to_string gives 0.020000 for a step of 0.02f; the first four characters leave 0.02.
    gLog->push_back(id_ + ":fixedStep " + std::to_string(dt).substr(0, 4));
  }
};
class RenderingSystem : public engine::System {
 public:
  void render() override { gLog->push_back("draw:render"); }
};

TEST_F(FrameTest, SystemsGetTheHooksTheirClassesOverrideInFrameOrder) {
  Engine e;
  // Added first, yet its line comes last in each frame: the order of the hooks counts before the
  // order of adding.
  e.addSystem<RenderingSystem>();
  e.addSystem<SteppingSystem>("step");
  e.addSystem<StartingSystem>("start").spawn = true;
  e.frame(0.02);
  e.frame(0.02);
  const std::vector<std::string> expected = {
      "step:frameStart", "start:frameStart", "spawned:frameStart", "step:fixedStep 0.02", "draw:render",
      "step:frameStart", "start:frameStart", "spawned:frameStart", "step:fixedStep 0.02", "draw:render"};
  EXPECT_EQ(log, expected);
}

struct FixedCase {
  float scale;
  double frameTime;
  int frames;
  int expectedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedStepTest, FixedStepsFollowTheScaledClock) {
  const FixedCase c = GetParam();
  Engine e;
  auto& u = e.scene().create("A").addComponent<UpdateOnly>();
  e.frame(0);  // start runs; no time passes
  engine::Time::setTimeScale(c.scale);
  // Leaves out any step taken by the starting frame.
  const int before = u.fixedSteps;
  for (int i = 0; i < c.frames; ++i) e.frame(c.frameTime);
  EXPECT_EQ(u.fixedSteps - before, c.expectedSteps);
  if (c.expectedSteps > 0) {
    EXPECT_FLOAT_EQ(u.lastFixedDelta, 0.02f);
  }
}

// Steps are frames * frameTime * scale / 0.02: 100 frames of 0.02 s at half speed make 1 s, so 50.
// The capped frame counts as 0.333 s, which holds 16 whole steps (0.32 s).
INSTANTIATE_TEST_SUITE_P(Scales, FixedStepTest,
                         ::testing::Values(FixedCase{1, 0.02, 50, 50}, FixedCase{1, 0.01, 100, 50},
                                           FixedCase{0.5f, 0.02, 100, 50}, FixedCase{0, 0.02, 100, 0},
                                           // A long frame is capped at 1/3 s of real time.
                                           FixedCase{1, 2.0, 1, 16}));

TEST(Time, DeltaTimeIsCappedRealTimeTimesScale) {
  Engine e;
  engine::Time::setTimeScale(0.5f);
  e.frame(1.0);
  // The 1 s frame is cut to 1/3 s, then halved to about 0.167 s; the real-time clock still
  // advances by the full second.
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f / 3.0f);
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 1.0, 1e-9);
  // A negative scale is stored as 0.
  engine::Time::setTimeScale(-2);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

}  // namespace
