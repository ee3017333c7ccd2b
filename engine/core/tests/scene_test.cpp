/*
 * Loads, searches and tears down small scenes and checks what is left after each step. The fixture
 * registers two scenes: "A" holds an object that asks for "B" in its second frame, next to two
 * probes that count their updates and report their destruction. Loads requested with loadScene and
 * objects passed to destroy take effect at the end of a frame, so tests call frame before they
 * look at the result; loadSceneNow acts at once. The last test stands apart and checks that
 * component lookups stay right as components are added.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

using engine::Engine;

// Kept outside the probes because it is read after they are gone. Tests share it, so SetUp puts it
// back to 0.
int gDestroyed = 0;

class Probe : public engine::Behaviour {
  BY_BEHAVIOUR(Probe)
 public:
  int updates = 0;
  void update() override { ++updates; }
  void onDestroy() override { ++gDestroyed; }
};

class Loader : public engine::Behaviour {
  BY_BEHAVIOUR(Loader)
 public:
  bool ranAfterRequest = false;
  void update() override {
    // The first frame is number 1, so a test has to run two frames before the request is made.
    if (engine::Time::frameCount() == 2) {
      engine::Engine::current().loadScene("B");
      ranAfterRequest = true;  // the rest of the frame still runs
    }
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDestroyed = 0;
    // The order of registration gives the build index: "A" is 0 and "B" is 1, which is what
    // loadScene(1) relies on.
    e.registerScene("A", [](engine::Scene& s) {
      s.create("LoaderObj").addComponent<Loader>();
      s.create("Keeper").addComponent<Probe>();
      s.create("Plain").addComponent<Probe>();
    });
    e.registerScene("B", [](engine::Scene& s) { s.create("InB").tag = "Here"; });
  }
  Engine e;
};

TEST_F(SceneTest, RequestedLoadTakesEffectAfterTheFrameAndKeepsMarkedObjects) {
  ASSERT_TRUE(e.loadSceneNow("A"));
  // Has to be marked before the load, which removes the old scene's other objects.
  e.keepAcrossLoads(*e.find("Keeper"));
  // Neither this nor the volume below is reset by a load; values other than 1 make a reset show
  // up.
  engine::Time::setTimeScale(0.25f);
  engine::AudioListener::setVolume(0.5f);
  e.frame(0.02);
  e.frame(0.02);  // Loader requests "B" during this frame
  EXPECT_EQ(e.scene().name(), "B");
  EXPECT_EQ(e.find("Plain"), nullptr);
  EXPECT_EQ(e.find("LoaderObj"), nullptr);
  ASSERT_NE(e.find("Keeper"), nullptr);
  EXPECT_NE(e.findWithTag("Here"), nullptr);
  EXPECT_EQ(gDestroyed, 1);  // "Plain" went with its scene; "Keeper" lives on
  auto* keeper = e.find("Keeper")->getComponent<Probe>();
  // Counts from here, so the check shows that the kept probe is still updated once per frame in
  // the new scene.
  const int before = keeper->updates;
  e.frame(0.02);
  EXPECT_EQ(keeper->updates, before + 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
}

TEST_F(SceneTest, LoadByBuildIndexAndUnknownScenes) {
  e.loadScene(1);
  EXPECT_EQ(e.scene().name(), "");  // not before the frame ends
  e.frame(0.02);
  EXPECT_EQ(e.scene().name(), "B");
  e.loadScene("Nowhere");
  e.loadScene(7);
  // An unknown name or an index past the registered scenes is dropped without leaving a load
  // waiting for the frame's end.
  EXPECT_FALSE(e.loadScenePending());
  EXPECT_FALSE(e.loadSceneNow("Nowhere"));
}

TEST_F(SceneTest, LookUpsFindActiveObjectsOnly) {
  ASSERT_TRUE(e.loadSceneNow("A"));
  engine::SceneObject* plain = e.find("Plain");
  ASSERT_NE(plain, nullptr);
  auto& child = e.scene().create("Child", plain);
  child.tag = "T";
  EXPECT_EQ(e.find("Plain/Child"), &child);
  // Switching the parent off hides the child from the engine's searches too, though the child's
  // own flag was not touched.
  plain->setActive(false);
  EXPECT_EQ(e.find("Plain"), nullptr);
  EXPECT_EQ(e.findWithTag("T"), nullptr);
  // findAny and findChild ignore the active state, so they still reach the hidden child.
  EXPECT_EQ(e.scene().findAny("Child"), &child);
  EXPECT_EQ(plain->findChild("Child"), &child);
}

TEST_F(SceneTest, DestroyedObjectsGoAtTheEndOfTheFrameWithTheirChildren) {
  ASSERT_TRUE(e.loadSceneNow("A"));
  engine::SceneObject* plain = e.find("Plain");
  e.scene().create("Child", plain).addComponent<Probe>();
  const size_t count = e.scene().objects().size();
  e.scene().destroy(*plain);
  // Hidden from searches at once, while the object itself stays in the list until the frame ends.
  EXPECT_EQ(e.find("Plain"), nullptr);
  e.frame(0.02);
  // Two objects fewer: "Plain" and the child created under it, each with a probe that raised
  // gDestroyed. One frame is enough, and it stops short of the load requested in frame 2.
  EXPECT_EQ(e.scene().objects().size(), count - 2);
  EXPECT_EQ(gDestroyed, 2);
}

}  // namespace

// Lookups by type remember their answers; adding a component must not leave a
// stale one, whether the earlier answer was none or a less specific match.
TEST(ComponentLookupTest, AnswersFollowAddedComponentsAcrossManyTypes) {
  Engine e;
  engine::SceneObject& a = e.scene().create("A");
  engine::SceneObject& b = e.scene().create("B");
  Probe& probe = a.addComponent<Probe>();
  // Asked before a Loader exists so that "none" may be remembered; the same question after
  // addComponent must give the new one.
  EXPECT_EQ(a.getComponent<Loader>(), nullptr);
  // A base type matches as well, and the first component added wins.
  EXPECT_EQ(a.getComponent<engine::Behaviour>(), &probe);
  EXPECT_EQ(b.getComponent<Probe>(), nullptr);  // each object answers for itself

  Loader& loader = a.addComponent<Loader>();
  EXPECT_EQ(a.getComponent<Loader>(), &loader);
  EXPECT_EQ(a.getComponent<engine::Behaviour>(), &probe);  // still the first that matches
  EXPECT_EQ(b.getComponent<Probe>(), nullptr);

  // More types than are remembered, asked in turn twice: every answer holds.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.getComponent<Probe>(), &probe);
    EXPECT_EQ(a.getComponent<Loader>(), &loader);
    EXPECT_EQ(a.getComponent<engine::Behaviour>(), &probe);
    EXPECT_EQ(a.getComponent<engine::Component>(), &probe);
    EXPECT_EQ(a.getComponent<engine::Camera>(), nullptr);
  }
  engine::Camera& camera = a.addComponent<engine::Camera>();
  // Camera was answered with null in both rounds above, so this fails if that answer is still
  // remembered.
  EXPECT_EQ(a.getComponent<engine::Camera>(), &camera);
  EXPECT_EQ(a.getComponent<engine::Component>(), &probe);
}
