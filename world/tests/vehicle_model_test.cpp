// The ten vehicles of the game's data: each a silhouette of its own, with the
// parts every vehicle shows, and lamps where a driver behind or ahead sees them.
#include "world/vehicle_model.h"

#include <gtest/gtest.h>

#include "world/mesh_builder.h"
#include "world/tests/raster.h"
#include "world/vehicle_data.h"

namespace {

using world::testing::Mask;
using world::testing::project;
using world::testing::View;

std::vector<world::VehicleModel> entries() {
  return world::loadVehicleModels(BY_SOURCE_DIR "/assets/vehicles.json");
}

// Everything drawn of a vehicle, the roof and the wheels moved to where their objects sit.
std::vector<engine::Mesh> placed(const world::VehicleShape& shape, const world::VehicleMeshes& m) {
  std::vector<engine::Mesh> out{m.body, m.glass, m.headLamps, m.tailLamps, m.brakeLamps, m.reverseLamps};
  world::MeshBuilder roof;
  roof.append(m.roof, {shape.roofOrigin});
  out.push_back(roof.take());
  for (size_t i = 0; i < m.wheels.size(); ++i) {
    world::MeshBuilder wheel;
    wheel.append(m.wheels[i], {shape.wheels[i].hub, engine::Quat::euler(0, 0, 90)});
    out.push_back(wheel.take());
  }
  return out;
}

Mask silhouette(const std::vector<engine::Mesh>& meshes, View view) {
  std::vector<const engine::Mesh*> all;
  for (const auto& m : meshes) all.push_back(&m);
  return view == View::Side ? project(all, view, -7, -2, 7, 5, 0.05f)
                            : project(all, view, -2.5f, -2, 2.5f, 5, 0.05f);
}

TEST(VehicleModels, EachOfTheTenHasASilhouetteOfItsOwn) {
  const auto models = entries();
  ASSERT_EQ(models.size(), 10u);
  std::vector<Mask> sides, fronts;
  std::vector<std::string> names;
  for (const auto& entry : models) {
    const world::VehicleShape shape = world::vehicleShape(entry);
    const auto meshes = placed(shape, world::buildVehicleMeshes(shape));
    sides.push_back(silhouette(meshes, View::Side));
    fronts.push_back(silhouette(meshes, View::Front));
    names.push_back(entry.name);
  }
  for (size_t a = 0; a < sides.size(); ++a) {
    for (size_t b = a + 1; b < sides.size(); ++b) {
      // Seen from the side (as the showroom shows them) at least a tenth of
      // their joint outline belongs to one of them alone.
      EXPECT_GT(world::testing::difference(sides[a], sides[b]), 0.10f) << names[a] << " and " << names[b];
      EXPECT_GT(
          world::testing::difference(sides[a], sides[b]) + world::testing::difference(fronts[a], fronts[b]),
          0.15f)
          << names[a] << " and " << names[b];
    }
  }
}

// Every model: glass, head lamps at the front, tail, brake and reverse lamps at
// the rear, wheels of the data's size where the data puts them, and a body
// that keeps to the vehicle's size but for mirrors, booms and ladders.
TEST(VehicleModels, EveryModelHasItsPartsWhereTheyBelong) {
  for (const auto& entry : entries()) {
    const std::string& name = entry.name;
    const world::VehicleShape shape = world::vehicleShape(entry);
    const world::VehicleMeshes m = world::buildVehicleMeshes(shape);
    for (const auto* part :
         {&m.body, &m.glass, &m.roof, &m.headLamps, &m.tailLamps, &m.brakeLamps, &m.reverseLamps})
      ASSERT_FALSE(part->indices.empty()) << name;
    const float front = shape.size.z / 2;
    EXPECT_GT(world::bounds(m.headLamps).min.z, 0) << name << ": head lamps ahead of the middle";
    EXPECT_GT(world::bounds(m.headLamps).max.z, front - 0.5f) << name;
    for (const auto* rear : {&m.tailLamps, &m.brakeLamps, &m.reverseLamps})
      EXPECT_LT(world::bounds(*rear).max.z, 0) << name << ": rear lamps behind the middle";
    const world::Bounds body = world::bounds(m.body);
    EXPECT_LT(body.size().x, shape.size.x + 1.2f) << name;
    EXPECT_LT(body.size().z, shape.size.z + 1.6f) << name;
    EXPECT_GT(body.size().z, shape.size.z * 0.8f) << name;
    ASSERT_EQ(m.wheels.size(), shape.wheels.size()) << name;
    for (size_t i = 0; i < m.wheels.size(); ++i) {
      const world::Bounds w = world::bounds(m.wheels[i]);
      EXPECT_NEAR(w.size().x, 2 * shape.wheels[i].radius + 0.06f, 0.08f) << name;
      EXPECT_NEAR(w.size().z, 2 * shape.wheels[i].radius + 0.06f, 0.08f) << name;
    }
  }
}

// The tractor's rear wheels are the data's big ones; the bus's windows run its length.
TEST(VehicleModels, TractorAndBusShowWhatMakesThem) {
  const auto models = entries();
  for (const auto& entry : models) {
    const world::VehicleShape shape = world::vehicleShape(entry);
    const world::VehicleMeshes m = world::buildVehicleMeshes(shape);
    if (shape.style == world::BodyStyle::Bus) {
      const world::Bounds glass = world::bounds(m.glass);
      EXPECT_GT(glass.size().z, shape.size.z * 0.95f) << "windows from end to end";
      // Along the left side at window height, glass and panel alternate window by window.
      const auto side = project({&m.glass}, View::Side, -6, -1, 6, 3, 0.05f);
      const float y = shape.size.y * 0.7f;
      int windows = 0;
      bool last = false;
      for (float z = -5.5f; z < 5.5f; z += 0.05f) {
        const bool now = side.at(z, y);
        windows += now && !last;
        last = now;
      }
      EXPECT_GE(windows, 5) << "a row of windows";
    }
    if (shape.style == world::BodyStyle::Tractor) {
      float front = 0, rear = 0;
      for (const auto& w : shape.wheels) (w.hub.z > 0 ? front : rear) = w.radius;
      EXPECT_GT(rear, front * 1.5f) << "big rear wheels in the data";
    }
  }
}

struct StyleName {
  const char* name;
  std::optional<world::BodyStyle> style;
};
void PrintTo(const StyleName& s, std::ostream* os) { *os << s.name; }

class BodyStyleName : public ::testing::TestWithParam<StyleName> {};

TEST_P(BodyStyleName, ReadsAsItsStyle) { EXPECT_EQ(world::bodyStyle(GetParam().name), GetParam().style); }

INSTANTIATE_TEST_SUITE_P(Names, BodyStyleName,
                         ::testing::Values(StyleName{"box", world::BodyStyle::Box},
                                           StyleName{"tipper", world::BodyStyle::Tipper},
                                           StyleName{"fire", world::BodyStyle::FireEngine},
                                           StyleName{"flatbed", world::BodyStyle::Flatbed},
                                           StyleName{"Tipper", std::nullopt}, StyleName{"", std::nullopt}),
                         [](const auto& info) {
                           return info.index == 5 ? std::string("Empty")
                                                  : std::string(info.param.name) + std::to_string(info.index);
                         });

TEST(VehicleShapes, AnEntryWithoutABodyGetsTheFactoryDefaults) {
  const world::VehicleModel entry =
      world::parseVehicleModels(R"({"vehicles": [{"name": "plain"}]})", "v.json")[0];
  const world::VehicleShape shape = world::vehicleShape(entry);
  EXPECT_EQ(shape.style, world::BodyStyle::Box);
  EXPECT_FLOAT_EQ(shape.size.z, 6.5f);
  EXPECT_FALSE(world::buildVehicleMeshes(shape).body.indices.empty());
}

}  // namespace

// The three trailers of the game's data: each reaches forward to its hitch,
// stands on the ground (the semi-trailer on its landing legs too) and shows
// its tail lamps at the rear, and each looks unlike the others from the side.
TEST(TrailerModels, EachReachesItsHitchStandsOnTheGroundAndShowsItsRear) {
  const auto trailers = world::loadTrailerModels(BY_SOURCE_DIR "/assets/trailers.json");
  ASSERT_EQ(trailers.size(), 3u);
  std::vector<Mask> sides;
  for (const auto& entry : trailers) {
    const std::string& name = entry.settings.name;
    const world::TrailerShape shape = world::trailerShape(entry);
    const world::TrailerMeshes m = world::buildTrailerMeshes(shape);
    ASSERT_EQ(m.wheels.size(), entry.settings.wheels.size()) << name;
    const world::Bounds body = world::bounds(m.body), lamps = world::bounds(m.tailLamps);
    EXPECT_NEAR(body.max.z, shape.hitchPoint.z + (shape.style == world::TrailerStyle::Box ? 0.5f : 0.05f),
                0.6f)
        << name;
    EXPECT_LT(lamps.max.z, shape.centre.z) << name << ": lamps at the rear";
    EXPECT_NEAR(lamps.min.z, shape.centre.z - shape.size.z / 2 - 0.1f, 0.25f) << name;
    EXPECT_LT(body.max.x, shape.size.x / 2 + 0.2f) << name;
    if (shape.style == world::TrailerStyle::Box)
      EXPECT_NEAR(body.min.y, shape.groundY, 0.05f) << name << ": the landing legs stand on the ground";
    else
      EXPECT_GT(body.min.y, shape.groundY) << name;
    std::vector<engine::Mesh> all{m.body};
    for (size_t i = 0; i < m.wheels.size(); ++i) {
      world::MeshBuilder wheel;
      wheel.append(m.wheels[i], {shape.wheels[i].hub, engine::Quat::euler(0, 0, 90)});
      all.push_back(wheel.take());
    }
    std::vector<const engine::Mesh*> parts;
    for (const auto& p : all) parts.push_back(&p);
    sides.push_back(project(parts, View::Side, -8, -2, 8, 5, 0.05f));
  }
  for (size_t a = 0; a < sides.size(); ++a)
    for (size_t b = a + 1; b < sides.size(); ++b)
      EXPECT_GT(world::testing::difference(sides[a], sides[b]), 0.2f) << a << " and " << b;
}
