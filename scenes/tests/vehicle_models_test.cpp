// The ten shipped vehicle models: they load, drive and stay upright.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "scenes/vehicle_factory.h"
#include "vehicle/vehicle_controller.h"

namespace {

std::vector<world::VehicleModel> shippedModels() {
  return world::loadVehicleModels(
      (std::filesystem::path(BY_SOURCE_DIR) / "assets" / "vehicles.json").string());
}

TEST(VehicleModels, TenModelsLoadWithDistinctNames) {
  const auto models = shippedModels();
  ASSERT_EQ(models.size(), 10u);
  for (size_t i = 0; i < models.size(); ++i)
    for (size_t j = i + 1; j < models.size(); ++j) EXPECT_NE(models[i].name, models[j].name);
}

struct Drive {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  vehicle::VehicleController* controller = nullptr;

  explicit Drive(const world::VehicleModel& model) {
    auto& ground = e.scene().create("Ground");
    ground.transform.setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().size = {2000, 1, 2000};
    truck = &scenes::buildVehicle(e.scene(), model);
    truck->transform.setPosition({0, 2.0f, 0});
    controller = truck->getComponent<vehicle::VehicleController>();
    controller->playerInput = false;
    e.runFor(2);  // settle on the springs
  }
};

class VehicleModelDrive : public ::testing::TestWithParam<int> {};

TEST_P(VehicleModelDrive, FullThrottleAndFullLockFor20SecondsStaysUpright) {
  const auto models = shippedModels();
  Drive d(models[static_cast<size_t>(GetParam())]);
  d.controller->setInput({1, 1, 0, false});
  float lowestUp = 1;
  for (int i = 0; i < 20 * 60; ++i) {
    d.e.frame(1.0 / 60);
    lowestUp = std::min(lowestUp, d.truck->transform.up().y);
  }
  EXPECT_GT(lowestUp, 0.5f) << models[static_cast<size_t>(GetParam())].name << " rolled over";
  EXPECT_GT(d.controller->speed(), 1.0f) << "it should still be driving round";
}

TEST_P(VehicleModelDrive, AcceleratesAndRestsOnAllFourCorners) {
  const auto models = shippedModels();
  Drive d(models[static_cast<size_t>(GetParam())]);
  for (bool grounded : d.controller->wheelsGrounded()) EXPECT_TRUE(grounded);
  d.controller->setInput({1, 0, 0, false});
  d.e.runFor(8);
  EXPECT_GT(d.controller->speed(), 6.0f) << models[static_cast<size_t>(GetParam())].name;
}

INSTANTIATE_TEST_SUITE_P(Models, VehicleModelDrive, ::testing::Range(0, 10));

}  // namespace
