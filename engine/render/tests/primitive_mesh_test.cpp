/*
 * Builds each primitive shape and checks its geometry without a renderer. One parameterised test
 * measures the bounds, the normals, the winding and the enclosed volume against a table of known
 * solids. A separate test covers the plane's direction, which a volume of zero cannot show.
 */
#include "engine/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace {

using engine::MeshShape;
using engine::Vec3;

struct Shape {
  const char* name;
  MeshShape shape;
  Vec3 min, max;
  float volume;  // of the closed solid; 0 for the plane
  // How far the volume may be off. Flat triangles cut inside a curved surface, so the sphere and
  // cylinder need more room than the box.
  float tolerance;
};
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

class PrimitiveMeshTest : public ::testing::TestWithParam<Shape> {};

TEST_P(PrimitiveMeshTest, FillsTheUnitBoundsWithOutwardFacingTriangles) {
  const engine::MeshData mesh = engine::buildMesh(GetParam().shape);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);

  // Starts inside out, so the first vertex replaces both corners.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const auto& v : mesh.vertices) {
    EXPECT_NEAR(v.normal.length(), 1, 1e-4);
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  for (const auto& [got, want] : {std::pair{lo, GetParam().min}, std::pair{hi, GetParam().max}}) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
  }

  // Each triangle faces the way its corners' normals say, and the signed
  // volume it encloses comes out right only if the surface is closed and
  // every face is wound outward.
  float volume = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const auto& a = mesh.vertices[mesh.indices[i]];
    const auto& b = mesh.vertices[mesh.indices[i + 1]];
    const auto& c = mesh.vertices[mesh.indices[i + 2]];
    // The cross product's direction follows the order of the corners, so a triangle wound the
    // wrong way points against its normals.
    const Vec3 face = engine::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(engine::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3;
    // The signed volume of the tetrahedron from the origin to this triangle. Over a closed surface
    // the parts outside the solid cancel; the plane passes through the origin, so it adds 0.
    volume += engine::dot(a.position, engine::cross(b.position, c.position)) / 6;
  }
  EXPECT_NEAR(volume, GetParam().volume, GetParam().tolerance);
}

using engine::kPi;

// With radius 0.5 the sphere holds 4/3 * pi * 0.125 = pi / 6, and the cylinder of height 1 holds
// pi * 0.25 = pi / 4.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(
        Shape{"Box", MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1, 1e-4f},
        Shape{"Sphere", MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 6, 0.02f},
        Shape{"Cylinder", MeshShape::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 4, 0.01f},
        Shape{"Plane", MeshShape::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, 0, 1e-6f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMeshTest, PlaneFacesUp) {
  const engine::MeshData mesh = engine::buildMesh(MeshShape::Plane);
  for (const auto& v : mesh.vertices) EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
}

}  // namespace
