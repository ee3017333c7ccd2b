// The ten shipped vehicle models: they load, drive and stay upright.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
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

// A deck ending at x = 0 in a barrier as the courses build it: 0.8 m wide,
// 1.2 m tall above the deck, with nothing under or beyond it.
struct BarrierDeck {
  engine::Engine e;
  engine::SceneObject* truck = nullptr;
  vehicle::VehicleController* controller = nullptr;
  float restY = 0;

  BarrierDeck(const world::VehicleModel& model, float angleDeg, float kmh) {
    auto& deck = e.scene().create("Deck");
    deck.transform.setPosition({-20, -1, 0});
    deck.addComponent<engine::BoxCollider>().size = {40, 2, 400};
    auto& barrier = e.scene().create("Barrier");
    barrier.transform.setPosition({0.4f, 0.6f, 0});
    barrier.addComponent<engine::BoxCollider>().size = {0.8f, 1.2f, 400};
    truck = &scenes::buildVehicle(e.scene(), model);
    // Heading towards the barrier by the angle, its near side 1.5 m from it.
    truck->transform.setPositionAndRotation({-model.body.size.x / 2 - 1.5f, 1.8f, -150},
                                            engine::Quat::euler(0, angleDeg, 0));
    controller = truck->getComponent<vehicle::VehicleController>();
    controller->playerInput = false;
    e.runFor(1.5);  // settle on the springs
    restY = truck->transform.position().y;
    truck->getComponent<engine::Rigidbody>()->setVelocity(truck->transform.forward() * (kmh / 3.6f));
    controller->setInput({1, 0, 0, false});
  }
};

struct BarrierCase {
  float angleDeg, kmh;
};

class VehicleAgainstBarrier : public ::testing::TestWithParam<std::tuple<int, BarrierCase>> {};

// Wheels that ride up the barrier lift the body; a body that passes over it
// puts its centre past the barrier's face.
TEST_P(VehicleAgainstBarrier, StaysOnTheDeckSide) {
  const auto models = shippedModels();
  const auto& model = models[static_cast<size_t>(std::get<0>(GetParam()))];
  const BarrierCase c = std::get<1>(GetParam());
  BarrierDeck d(model, c.angleDeg, c.kmh);
  const float toBarrier = 1.5f / std::sin(c.angleDeg * engine::kDegToRad) / (c.kmh / 3.6f);
  float mostX = -100, mostY = -100;
  for (int i = 0; i < static_cast<int>((toBarrier + 3) * 60); ++i) {
    d.e.frame(1.0 / 60);
    mostX = std::max(mostX, d.truck->transform.position().x);
    mostY = std::max(mostY, d.truck->transform.position().y);
  }
  const std::string what =
      model.name + " at " + std::to_string(c.angleDeg) + " deg, " + std::to_string(c.kmh) + " km/h";
  EXPECT_GT(mostX, -model.body.size.x / 2 - 0.5f) << what << " never reached the barrier";
  EXPECT_LT(mostX, -0.5f) << what << " went onto or over the barrier";
  EXPECT_LT(mostY, d.restY + 0.3f) << what << " climbed the barrier";
  EXPECT_GT(d.truck->transform.up().y, 0.7f) << what << " ended on its side";
}

INSTANTIATE_TEST_SUITE_P(Models, VehicleAgainstBarrier,
                         ::testing::Combine(::testing::Range(0, 10),
                                            ::testing::Values(BarrierCase{3, 30}, BarrierCase{3, 60},
                                                              BarrierCase{20, 30}, BarrierCase{20, 60})));

}  // namespace
