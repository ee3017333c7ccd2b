// What the scene builders draw: in a window, meshes on children without
// colliders (the course's ground, road and scenery, barriers on the walls,
// each vehicle's bodywork, lamps, roof and tyres), made once and shared by the
// next load; headless, no mesh at all. Brake and reverse lamps follow the driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh.h"
#include "scenes/course_loader.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"
#include "scenes/vehicle_factory.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_lamps.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

fs::path assets() { return fs::path(BY_SOURCE_DIR) / "assets"; }

// The scene has no single top object, so the count is summed over the subtrees of all its roots.
size_t meshesIn(engine::Scene& scene) {
  size_t count = 0;
  for (SceneObject* root : scene.roots())
    count += root->getComponentsInChildren<engine::MeshInstance>(true).size();
  return count;
}

// There is no engine member, because each test chooses headless or windowed itself. An engine
// local to a test body is gone before TearDown closes the store and deletes its folder.
class GamePlayLook : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-look-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::PreferenceStore::open((dir_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(assets());
    scenes::registerOperations();
    // Level 1 is the one whose course object is looked up as Course01 below.
    engine::PreferenceStore::setInt("level_number", 1);
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(GamePlayLook, HeadlessBuildsNoMeshes) {
  engine::Engine e;
  scenes::registerScenes(e);
  ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
  EXPECT_EQ(meshesIn(e.scene()), 0u);
}

TEST_F(GamePlayLook, WindowedDrawsTheWorldOnChildrenWithoutCollidersAndSharesItsMeshes) {
  // Holding the first mesh keeps it alive after its engine is destroyed. Its address therefore
  // cannot be reused, and an equal pointer on the second load proves the same mesh was shared.
  std::shared_ptr<const engine::Mesh> firstGround;
  for (int load = 0; load < 2; ++load) {
    // Made inside the loop, so the second round starts with a new engine and shares only what
    // outlives the first.
    engine::Engine e({.headless = false});
    scenes::registerScenes(e);
    ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
    SceneObject* course = e.scene().findAny("Course01");
    ASSERT_NE(course, nullptr);
    for (const char* part : {"Look/Ground", "Look/Water", "Look/RoadSurface", "Look/RoadMarkings",
                             "Look/RoadStructure", "Look/Scenery"}) {
      SceneObject* o = course->findChild(part);
      ASSERT_NE(o, nullptr) << part;
      auto* mesh = o->getComponent<engine::MeshInstance>();
      ASSERT_NE(mesh, nullptr) << part;
      EXPECT_FALSE(mesh->mesh->indices.empty()) << part;
    }
    const auto ground = course->findChild("Look/Ground")->getComponent<engine::MeshInstance>()->mesh;
    if (load == 0)
      firstGround = ground;
    else
      EXPECT_EQ(ground, firstGround) << "made once, shared by the next load";

    // Every drawn part stands apart from the colliders: none of them has one, and none is empty.
    for (auto* mesh : course->getComponentsInChildren<engine::MeshInstance>(true)) {
      EXPECT_EQ(mesh->object().getComponent<engine::Collider>(), nullptr) << mesh->object().name;
      EXPECT_FALSE(mesh->mesh->indices.empty()) << mesh->object().name;
    }
    // The walls are counted so that a course without any fails below, instead of passing because
    // the loop had nothing to check.
    int walls = 0;
    for (const engine::Transform* t : course->transform.children()) {
      const SceneObject* child = &t->object();
      // rfind with position 0 matches only at the start of the name: "wall3" is taken, "Look" is
      // skipped.
      if (child->name.rfind("wall", 0) != 0) continue;
      ++walls;
      EXPECT_NE(child->findChild("Barrier"), nullptr) << child->name;
    }
    EXPECT_GT(walls, 0);
    ASSERT_NE(e.scene().findAny("BayLines"), nullptr);
    ASSERT_NE(e.scene().findAny("BayGlow"), nullptr);
    // Clear is the value for no glow, as the lamp checks below also use it; the bay must have some
    // light of its own.
    EXPECT_NE(e.scene().findAny("BayGlow")->getComponent<engine::MeshInstance>()->material.emissive,
              engine::Color::clear());
  }
}

// A vehicle built for a window: its physics is what the headless build has,
// its lamps light from the driver's input.
TEST(VehicleLook, KeepsThePhysicsAndLightsBrakeAndReverseLamps) {
  // Both vehicles are built from the same model entry, so a difference in their collider counts
  // can come only from the windowed build.
  const auto models = world::loadVehicleModels((assets() / "vehicles.json").string());
  engine::Engine headless;
  const auto& plain = scenes::buildVehicle(headless.scene(), models[0]);
  const size_t plainColliders = plain.getComponentsInChildren<engine::Collider>(true).size();

  engine::Engine e({.headless = false});
  auto& ground = e.scene().create("Ground");
  // The box is 1 high with its centre at -0.5, so its top face lies at y = 0, and the truck set at
  // y = 2 drops onto it.
  ground.transform.setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().size = {400, 1, 400};
  SceneObject& truck = scenes::buildVehicle(e.scene(), models[0]);
  truck.transform.setPosition({0, 2, 0});
  EXPECT_EQ(truck.getComponentsInChildren<engine::Collider>(true).size(), plainColliders);
  EXPECT_EQ(truck.child(0)->name, "Roof") << "the roof stays the first child";
  EXPECT_NE(truck.findChild("Roof")->getComponent<engine::MeshInstance>(), nullptr);
  EXPECT_NE(truck.findChild("Wheel0L/Tyre")->getComponent<engine::MeshInstance>(), nullptr);

  auto* lamps = truck.getComponent<vehicle::VehicleLamps>();
  ASSERT_NE(lamps, nullptr);
  auto* controller = truck.getComponent<vehicle::VehicleController>();
  // Turns the player's own controls off, so the inputs set below are what drives the truck.
  controller->playerInput = false;
  // Time for the truck to fall and settle before its lamps are read at rest.
  e.runFor(1.5);
  EXPECT_EQ(lamps->brakeLamps->material.emissive, engine::Color::clear()) << "unlit at rest";
  // The third value is the brake, pressed fully; the first is the throttle, which the reversing
  // step below sets to -1.
  controller->setInput({0, 0, 1, false});
  e.runFor(0.1);
  EXPECT_NE(lamps->brakeLamps->material.emissive, engine::Color::clear()) << "braking";
  EXPECT_EQ(lamps->reverseLamps->material.emissive, engine::Color::clear());
  controller->setInput({-1, 0, 0, false});
  e.runFor(3);
  // Fatal on purpose: if the truck has not reached a reverse gear after three seconds, the lamp
  // check below would say nothing about the lamp.
  ASSERT_LT(controller->gear(), 0);
  EXPECT_NE(lamps->reverseLamps->material.emissive, engine::Color::clear()) << "reversing";
}

// One row of driver input with the expected lamp state. Throttle is signed, negative asking for
// reverse, and speed is positive when rolling forward.
struct LampCase {
  const char* name;
  float brake;
  bool handbrake;
  float throttle, speed;
  bool lit;
};
// GoogleTest finds this overload through the argument's type and prints the case's name in place
// of its raw bytes.
void PrintTo(const LampCase& c, std::ostream* os) { *os << c.name; }

class BrakeLamps : public ::testing::TestWithParam<LampCase> {};

// Calls the static rule directly, so the cases need no engine, vehicle or scene.
TEST_P(BrakeLamps, LightWhenTheDriverBrakes) {
  const LampCase& c = GetParam();
  EXPECT_EQ(vehicle::VehicleLamps::braking(c.brake, c.handbrake, c.throttle, c.speed), c.lit);
}

// The pairs mark the rule's edges. Pedal 0.6 lights the lamps but a resting foot's 0.02 does not;
// throttle -1 brakes at speed 4 but merely pulls away backwards at speed 0. The handbrake lights
// them even at a standstill. Each name becomes part of a test's name, so it may hold only letters,
// digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Inputs, BrakeLamps,
                         ::testing::Values(LampCase{"Pedal", 0.6f, false, 0, 5, true},
                                           LampCase{"FootResting", 0.02f, false, 0, 5, false},
                                           LampCase{"Handbrake", 0, true, 0, 0, true},
                                           LampCase{"ReverseWhileRollingForward", 0, false, -1, 4, true},
                                           LampCase{"ReverseFromRest", 0, false, -1, 0, false},
                                           LampCase{"Throttle", 0, false, 1, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
