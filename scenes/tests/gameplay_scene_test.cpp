// The driving scene as built for each stored level: the goal where the level
// table puts it with the course's road under it, that course alone switched
// on, the showroom up, the stored model standing at the course start, and the
// course boundary below every road of the course.
#include "scenes/gameplay_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "driving/play_ui.h"
#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs.h"
#include "scenes/course_loader.h"
#include "scenes/scenes.h"
#include "vehicle/autopilot.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::Vec3;

struct Layout {
  int level;
  std::optional<Vec3> goal;  // unset: the scene's goal placement (levels 0 and 3)
  float yaw;                 // goal heading (deg); levels 0 and 3: see below
  float boundaryY;           // top of the boundary volume (m)
};
void PrintTo(const Layout& l, std::ostream* os) { *os << "level " << l.level; }

// Where each level puts its goal. Level 0 turns its placement's goal to 180; level 3 takes the placement's
// turn as well.
const Layout kLayouts[] = {
    {0, {}, 180, scenes::kDefaultBoundaryY},
    {1, Vec3{1165, -31, 28.6f}, 180, scenes::kDefaultBoundaryY},
    {2, Vec3{925, -5.5f, 33}, 180, scenes::kDefaultBoundaryY},
    {3, {}, 0, scenes::kDefaultBoundaryY},
    {4, Vec3{3024.2f, -2.3f, 283.8f}, 180, scenes::kDefaultBoundaryY},
    {5, Vec3{2283, -2.3f, -631}, 270, scenes::kDefaultBoundaryY},
    {6, Vec3{2551, 152, -19}, 180, scenes::kDefaultBoundaryY},
    {7, Vec3{2861, -25, -5}, 180, scenes::kDefaultBoundaryY},
    {8, Vec3{2865, -50, 34.7f}, 180, scenes::kDefaultBoundaryY},
    {9, Vec3{2283, -2.3f, -631}, 270, scenes::kDefaultBoundaryY},
    {10, Vec3{2944, -213, 202.5f}, 180, scenes::kDefaultBoundaryY},
    {11, Vec3{2641, 101, -86}, 180, scenes::kDefaultBoundaryY},
    {12, Vec3{2304, -380, 103}, 180, -400},
    {13, Vec3{2407, -28, -653.3f}, 270, scenes::kDefaultBoundaryY},
    {14, Vec3{4782, -339, 181}, 180, -350},
};

class GamePlayScene : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-gameplay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::PreferenceStore::open((dir_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    scenes::registerScenes(e_);
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }

  // Loads the scene for `level` with `model` stored and runs its first frame.
  void load(int level, int model) {
    engine::PreferenceStore::setInt("level_number", level);
    engine::PreferenceStore::setInt("MNum", model);
    ASSERT_TRUE(e_.loadSceneNow(scenes::kGamePlayScene));
    e_.frame(1.0 / 60);
  }

  SceneObject& named(const std::string& name) {
    SceneObject* o = e_.scene().findAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }

  engine::Engine e_;
  fs::path dir_;
};

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_P(GamePlayScene, LaysOutTheStoredLevel) {
  const Layout& L = GetParam();
  const int model = L.level % driving::PlayUI::kModelCount;
  load(L.level, model);
  driving::PlayUI* ui = driving::PlayUI::inst;
  ASSERT_NE(ui, nullptr);
  ASSERT_EQ(ui->levels.size(), 15u);
  ASSERT_EQ(ui->CarModle.size(), 10u);
  ASSERT_GE(ui->Endposes.size(), 4u);

  // The goal, where the table puts it.
  SceneObject& goal = named("Endpoint");
  ASSERT_EQ(ui->Endpoint, &goal);
  const Vec3 placed = L.goal ? *L.goal : ui->Endposes[static_cast<size_t>(L.level)]->transform.position();
  const Vec3 at = goal.transform.position();
  EXPECT_NEAR(at.x, placed.x, 1e-3f);
  EXPECT_NEAR(at.y, placed.y, 1e-3f);
  EXPECT_NEAR(at.z, placed.z, 1e-3f);
  const float yaw = L.level == 3 ? ui->Endposes[3]->transform.eulerAngles().y : L.yaw;
  const Vec3 heading = goal.transform.forward();
  const float rad = yaw * engine::kPi / 180;
  EXPECT_NEAR(heading.x, std::sin(rad), 1e-4f);
  EXPECT_NEAR(heading.z, std::cos(rad), 1e-4f);

  // Only its course is on, and its road runs under the goal.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(ui->levels[static_cast<size_t>(i)]->activeSelf(), i == L.level) << "course " << i;
  const auto hit = engine::PhysicsWorld::of(e_).raycast(at, {0, -1, 0}, 6);
  ASSERT_TRUE(hit.has_value()) << "no road under the goal";
  EXPECT_NEAR(hit->distance, 1.5f, 0.05f);
  SceneObject* top = &hit->collider->object();
  while (top->parentObject()) top = top->parentObject();
  EXPECT_EQ(top, ui->levels[static_cast<size_t>(L.level)]);

  // The showroom is up and driving is not.
  EXPECT_TRUE(named("CarSelectionPanel").activeSelf());
  EXPECT_TRUE(named("carscam").activeSelf());
  EXPECT_TRUE(named("garage").activeSelf());
  EXPECT_FALSE(named("RcPanel").activeSelf());
  EXPECT_FALSE(named("rccam").activeSelf());
  EXPECT_TRUE(named("Selectbtn").activeSelf());
  EXPECT_FALSE(named("buybtn").activeSelf());

  // The stored model alone is on, at the course start, and its autopilot ends in the goal.
  SceneObject* vehicle = e_.findWithTag("Player");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle, ui->CarModle[static_cast<size_t>(model)]);
  EXPECT_EQ(e_.findAllWithTag("Player").size(), 1u);
  const Vec3 start = vehicle->transform.position();
  const world::CourseData course =
      world::loadCourse(world::coursePath((fs::path(BY_SOURCE_DIR) / "assets").string(), L.level));
  EXPECT_LT(flatDistance(start, course.start.position), 0.01f);
  EXPECT_LT(flatDistance(start, named("garage").transform.position()), 0.01f);
  const auto down = engine::PhysicsWorld::of(e_).raycast(start, {0, -1, 0}, 4);
  ASSERT_TRUE(down.has_value()) << "no road under the start";
  auto* pilot = vehicle->getComponent<vehicle::Autopilot>();
  ASSERT_NE(pilot, nullptr);
  EXPECT_FALSE(pilot->enabled());
  ASSERT_FALSE(pilot->waypoints.empty());
  const Vec3 last = goal.transform.inverseTransformPoint(pilot->waypoints.back());
  EXPECT_LT(std::fabs(last.x), 5.0f);
  EXPECT_LT(std::fabs(last.z), 7.0f);

  // The boundary: its height for this level, and below every piece of the course.
  SceneObject& boundary = named("boundery");
  EXPECT_FLOAT_EQ(boundary.transform.position().y, L.boundaryY);
  for (const engine::BoxCollider* box :
       ui->levels[static_cast<size_t>(L.level)]->getComponentsInChildren<engine::BoxCollider>()) {
    const engine::Transform& t = box->object().transform;
    float lowest = INFINITY;
    for (float sx : {-0.5f, 0.5f})
      for (float sy : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f})
          lowest = std::min(
              lowest,
              t.transformPoint(box->center + Vec3{sx * box->size.x, sy * box->size.y, sz * box->size.z}).y);
    EXPECT_GT(lowest, L.boundaryY) << box->object().name << " reaches into the boundary";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, GamePlayScene, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
