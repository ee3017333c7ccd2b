/*
 * Checks what collectDraws and screenBoxOf make of small scenes built in an Engine. Most tests
 * create objects, set transforms and components, collect the draw items and compare them with
 * values worked out by hand. The placement cases run one test body over a table, measuring the
 * world box of the drawn vertices. Others cover which objects are drawn and in what order,
 * normals, mirroring, colours and the sRGB conversion. Item counts are asserted before items are
 * indexed, so a wrong count ends the test instead of reading past the list.
 */
#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"

namespace {

using engine::Primitive;
using engine::Vec3;

struct Bounds {
  // Starts inside out, so the first point sets both corners.
  Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};

// Runs each item's unit mesh through its model matrix. It reads only `item.mesh`, so it suits
// primitives, not mesh instances. The sphere's 32 segments and 16 rings put vertices on all the
// axes, so round shapes reach their full extent.
Bounds worldBounds(const std::vector<engine::DrawItem>& items) {
  Bounds b;
  for (const auto& item : items)
    for (const auto& v : engine::buildMesh(item.mesh).vertices) {
      const Vec3 p = item.model.transformPoint(v.position);
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
  return b;
}

// One case: the shape and its object's transform, then the expected number of draw items and the
// corners of their world box.
struct Placement {
  const char* name;
  Primitive shape;
  Vec3 size, offset;
  Vec3 position, eulerDegrees, scale;
  size_t items;
  Vec3 min, max;
};
// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class DrawPlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(DrawPlacementTest, ShapeCoversTheSpaceItsSizeOffsetAndTransformSay) {
  const Placement& c = GetParam();
  engine::Engine e;
  auto& o = e.scene().create("Shape");
  o.transform.setPosition(c.position);
  o.transform.setEulerAngles(c.eulerDegrees);
  o.transform.setLocalScale(c.scale);
  auto& r = o.addComponent<engine::MeshRenderer>(c.shape, c.size);
  r.offset = c.offset;

  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  ASSERT_EQ(items.size(), c.items);
  const Bounds b = worldBounds(items);
  // Leaves room for float rounding in the rotations and in the meshes' sines and cosines.
  const float tol = 1e-3f;
  EXPECT_NEAR(b.min.x, c.min.x, tol);
  EXPECT_NEAR(b.min.y, c.min.y, tol);
  EXPECT_NEAR(b.min.z, c.min.z, tol);
  EXPECT_NEAR(b.max.x, c.max.x, tol);
  EXPECT_NEAR(b.max.y, c.max.y, tol);
  EXPECT_NEAR(b.max.z, c.max.z, tol);
}

const Vec3 kOne{1, 1, 1};

// A size of 9 marks a component the shape must ignore; if it were used, the box would come out far
// too big. A capsule of diameter 1 and height 3 is a cylinder 2 high plus two spheres, hence 3
// items; when the height is below the diameter one sphere is left. In OffsetScalesWithTheObject
// the offset 1 doubles to 2 and the half size becomes 1, so y runs from 1 to 3. LyingCapsule turns
// its height of 4 onto x, giving -2 to 2.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DrawPlacementTest,
    ::testing::Values(
        Placement{"BoxExtents",
                  Primitive::Box,
                  {1, 2, 3},
                  {},
                  {10, 0, 0},
                  {},
                  kOne,
                  1,
                  {9.5f, -1, -1.5f},
                  {10.5f, 1, 1.5f}},
        Placement{
            "SphereDiameter", Primitive::Sphere, {2, 9, 9}, {}, {}, {}, kOne, 1, {-1, -1, -1}, {1, 1, 1}},
        Placement{"CylinderDiameterAndHeight",
                  Primitive::Cylinder,
                  {2, 3, 9},
                  {},
                  {},
                  {},
                  kOne,
                  1,
                  {-1, -1.5f, -1},
                  {1, 1.5f, 1}},
        Placement{
            "PlaneXByZ", Primitive::Plane, {4, 9, 2}, {}, {0, -1, 0}, {}, kOne, 1, {-2, -1, -1}, {2, -1, 1}},
        Placement{"CapsuleHeightIncludesCaps",
                  Primitive::Capsule,
                  {1, 3, 9},
                  {},
                  {},
                  {},
                  kOne,
                  3,
                  {-0.5f, -1.5f, -0.5f},
                  {0.5f, 1.5f, 0.5f}},
        Placement{"ShortCapsuleIsASphere",
                  Primitive::Capsule,
                  {2, 1, 9},
                  {},
                  {},
                  {},
                  kOne,
                  1,
                  {-1, -1, -1},
                  {1, 1, 1}},
        Placement{"OffsetScalesWithTheObject",
                  Primitive::Box,
                  {1, 1, 1},
                  {0, 1, 0},
                  {},
                  {},
                  {2, 2, 2},
                  1,
                  {-1, 1, -1},
                  {1, 3, 1}},
        Placement{"TurnedAboutY",
                  Primitive::Box,
                  {1, 1, 4},
                  {},
                  {},
                  {0, 90, 0},
                  kOne,
                  1,
                  {-2, -0.5f, -0.5f},
                  {2, 0.5f, 0.5f}},
        Placement{"LyingCapsule",
                  Primitive::Capsule,
                  {1, 4, 9},
                  {},
                  {0, 0.5f, 0},
                  {0, 0, 90},
                  kOne,
                  3,
                  {-2, 0, -0.5f},
                  {2, 1, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawListTest, DrawsEnabledRenderersOnActiveObjectsOfBothScenes) {
  engine::Engine e;
  e.scene().create("Shown").addComponent<engine::MeshRenderer>(Primitive::Box);
  e.scene().create("Off").addComponent<engine::MeshRenderer>(Primitive::Box);
  e.scene().find("Off")->setActive(false);
  auto& parent = e.scene().create("Parent");
  e.scene().create("Child", &parent).addComponent<engine::MeshRenderer>(Primitive::Box);
  // The child stays active itself; it must drop out because its parent is inactive.
  parent.setActive(false);
  e.scene().create("Disabled").addComponent<engine::MeshRenderer>(Primitive::Box).enabled = false;
  auto& kept = e.scene().create("Kept");
  kept.addComponent<engine::MeshRenderer>(Primitive::Sphere);
  e.keepAcrossLoads(kept);

  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  // Only Shown and Kept remain. Their different shapes tell them apart and fix the order: the
  // current scene first, then the objects kept across loads.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].mesh, engine::MeshShape::Box);
  EXPECT_EQ(items[1].mesh, engine::MeshShape::Sphere);
}

// Normals must stay perpendicular to the surface when the shape is stretched
// unevenly, which the model matrix alone does not do.
TEST(DrawListTest, NormalsStayPerpendicularToAStretchedSurface) {
  engine::Engine e;
  auto& o = e.scene().create("Egg");
  o.transform.setEulerAngles({20, 30, 40});
  // Three different scales plus a turn: with an even scale the model matrix would keep normals
  // perpendicular and the test would prove nothing.
  o.transform.setLocalScale({1, 4, 2});
  o.addComponent<engine::MeshRenderer>(Primitive::Sphere, Vec3{1, 1, 1});
  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  ASSERT_EQ(items.size(), 1u);
  const auto& item = items[0];
  for (const auto& v : engine::buildMesh(engine::MeshShape::Sphere).vertices) {
    // Any direction across the normal will do as a tangent. The axis is switched when the normal
    // is close to x, where the cross product would shrink towards zero.
    const Vec3 tangent = engine::cross(v.normal, std::abs(v.normal.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
    // The normal goes through the normal matrix and the tangent through the model matrix, as the
    // surface itself does; a zero dot product means they still meet at a right angle.
    const Vec3 n = item.normalMatrix.transformDirection(v.normal).normalized();
    const Vec3 t = item.model.transformDirection(tangent).normalized();
    EXPECT_NEAR(engine::dot(n, t), 0, 1e-4);
  }
}

TEST(DrawListTest, NegativeScaleMarksTheItemMirrored) {
  engine::Engine e;
  auto& o = e.scene().create("Mirror");
  // One negative axis turns the shape inside out, reversing its triangles' winding.
  o.transform.setLocalScale({-1, 1, 1});
  o.addComponent<engine::MeshRenderer>(Primitive::Box);
  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].mirrored);
}

}  // namespace

namespace {

// A right triangle in the xz plane facing +y. The order 0, 2, 1 matters: cross(z, x) is +y,
// matching the normals, while 0, 1, 2 would face down.
std::shared_ptr<const engine::Mesh> triangle() {
  auto m = std::make_shared<engine::Mesh>();
  m->vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}, engine::Color::white()},
                 {{1, 0, 0}, {0, 1, 0}, {1, 0}, engine::Color::white()},
                 {{0, 0, 1}, {0, 1, 0}, {0, 1}, engine::Color::white()}};
  m->indices = {0, 2, 1};
  return m;
}

// Mesh instances join the primitives in component order; those without a
// mesh, disabled or on inactive objects give nothing.
TEST(DrawListTest, MeshInstancesWithAMeshAreDrawnAtTheirPoseWithTheirMaterial) {
  engine::Engine e;
  const auto mesh = triangle();
  auto& shown = e.scene().create("Shown");
  shown.transform.setPosition({5, 0, 0});
  // The single negative axis also makes the item mirrored, which is checked below.
  shown.transform.setLocalScale({2, 2, -2});
  engine::Material paint;
  paint.tint = {0.2f, 0.4f, 0.6f, 1};
  paint.emissive = {1, 0, 0, 0};
  shown.addComponent<engine::MeshInstance>(mesh, paint).castShadow = false;
  // Added to the same object after the mesh instance, so it must come second in the list.
  shown.addComponent<engine::MeshRenderer>(Primitive::Box);
  e.scene().create("NoMesh").addComponent<engine::MeshInstance>();
  e.scene().create("Disabled").addComponent<engine::MeshInstance>(mesh, paint).enabled = false;
  auto& off = e.scene().create("Off");
  off.addComponent<engine::MeshInstance>(mesh, paint);
  off.setActive(false);

  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  ASSERT_EQ(items.size(), 2u);
  const engine::DrawItem& item = items[0];
  // Asserted, since the next line dereferences it.
  ASSERT_NE(item.instance, nullptr);
  EXPECT_EQ(item.instance->mesh, mesh);
  EXPECT_EQ(items[1].instance, nullptr) << "the box after it";
  EXPECT_EQ(item.color, paint.tint) << "a mesh's tint is linear already";
  EXPECT_EQ(item.material.emissive, paint.emissive);
  EXPECT_FALSE(item.castShadow);
  EXPECT_TRUE(item.mirrored);
  // Scaling takes (1, 0, 1) to (2, 0, -2), and the position then moves it to (7, 0, -2).
  const Vec3 far = item.model.transformPoint({1, 0, 1});
  EXPECT_NEAR(far.x, 7, 1e-5);
  EXPECT_NEAR(far.z, -2, 1e-5);
}

TEST(DrawListTest, APrimitivesAuthoredColourIsMadeLinearAndTintedByItsMaterial) {
  engine::Engine e;
  auto& r = e.scene().create("Box").addComponent<engine::MeshRenderer>(Primitive::Box, Vec3{1, 1, 1},
                                                                       engine::Color{0.5f, 1, 0, 0.5f});
  // Differs per channel, so the tint shows: green is 1 * 0.5, blue stays 0 * 1, and alpha is 0.5 *
  // 1 with no sRGB conversion.
  r.material.tint = {0.5f, 0.5f, 1, 1};
  std::vector<engine::DrawItem> items;
  engine::collectDraws(e, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(items[0].color.r, 0.214f * 0.5f, 1e-3) << "sRGB 0.5 is about 0.214 linear";
  EXPECT_NEAR(items[0].color.g, 0.5f, 1e-6);
  EXPECT_NEAR(items[0].color.b, 0, 1e-6);
  EXPECT_NEAR(items[0].color.a, 0.5f, 1e-6) << "alpha is not a light level";
}

// A 2 m box 10 m ahead, a 2 m square mesh child 1 m to its right: the box
// round both on a 200 x 100 picture from a camera with 90 degrees up and down.
TEST(ScreenBoxTest, CoversEverythingTheObjectAndItsChildrenDrawAndNothingBehindTheEye) {
  engine::Engine e;
  auto& cameraObject = e.scene().create("Camera");
  auto& camera = cameraObject.addComponent<engine::Camera>();
  // tan(45 degrees) is 1, so the half height of 50 pixels spans as many metres as the point is far
  // away: a pixel offset is 50 * metres / distance.
  camera.fieldOfView = 90;
  auto& truck = e.scene().create("Truck");
  truck.transform.setPosition({0, 0, 10});
  truck.addComponent<engine::MeshRenderer>(Primitive::Box, Vec3{2, 2, 2});
  auto& part = e.scene().create("Part", &truck);
  // Relative to the truck, so the mesh's points at x -1 and 1 land at x 2 and 4 in the world, 10 m
  // ahead.
  part.transform.setLocalPosition({3, 0, 0});
  auto mesh = std::make_shared<engine::Mesh>();
  // Two vertices and no indices: the box has to come from the vertex positions, not from
  // triangles.
  for (const float x : {-1.0f, 1.0f})
    mesh->vertices.push_back({{x, 0, 0}, {0, 1, 0}, {0, 0}, engine::Color::white()});
  part.addComponent<engine::MeshInstance>(mesh, engine::Material{});

  const auto box = engine::screenBoxOf(truck, camera, 200, 100);
  ASSERT_TRUE(box.has_value());
  // The box's near face at z = 9: x -1..1 and y -1..1 map to 100 -+ 50 * 1 / 9 * 2 (aspect 2: x is halved).
  EXPECT_NEAR(box->left, 100 - 50 * (1.0f / 9) / 2 * 2, 0.6f);
  // Pixel rows count downwards: 50 / 9 is about 5.6, so the top is near 44.4 and the bottom near
  // 55.6.
  EXPECT_NEAR(box->top, 50 - 50 * (1.0f / 9), 0.1f);
  EXPECT_NEAR(box->bottom, 50 + 50 * (1.0f / 9), 0.1f);
  // 50 * 4 / 10 = 20 pixels right of the centre, so the edge is at 120.
  EXPECT_NEAR(box->right, 100 + 50 * (4.0f / 10) / 2 * 2, 0.6f) << "the mesh's far end, 4 m right at 10 m";

  part.setActive(false);
  // With the part gone the truck's near face sets the edge, at about 105.6 instead of 120.
  EXPECT_LT(engine::screenBoxOf(truck, camera, 200, 100)->right, 110) << "an inactive part draws nothing";
  truck.transform.setPosition({0, 0, -10});
  EXPECT_FALSE(engine::screenBoxOf(truck, camera, 200, 100).has_value()) << "behind the eye";
}

TEST(ColourSpaceTest, SrgbAndLinearAreInversesAtTheEndsTheKneeAndInBetween) {
  // 0.04045 is where the sRGB curve changes from its straight part to its power part, so a
  // mismatch between the two directions would show there.
  for (const float v : {0.0f, 0.02f, 0.04045f, 0.2f, 0.5f, 0.8f, 1.0f})
    EXPECT_NEAR(engine::linearToSrgb(engine::srgbToLinear(v)), v, 1e-5) << v;
  EXPECT_NEAR(engine::srgbToLinear(0.02f), 0.02f / 12.92f, 1e-7) << "the straight part near black";
  // The round trip alone would also pass if both functions returned their input; this rules that
  // out.
  EXPECT_LT(engine::srgbToLinear(0.5f), 0.5f);
}

}  // namespace
