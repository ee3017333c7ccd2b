#include "engine/physics/collider_shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

constexpr float kMinExtent = 1e-4f;  // m; keeps degenerate shapes valid for Bullet

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

void buildBox(ColliderState& cs, const BoxCollider& box, Vec3 s, bool onBody) {
  const Vec3 half = absolute(scaled(box.size, s)) * 0.5f;
  const btVector3 h(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent));
  auto shape = std::make_unique<btBoxShape>(h);
  // Face contacts against triangles by clipping, instead of one GJK point per
  // step that tips a box landing flat on a mesh. Only a solid box on a body can
  // land on a mesh; static boxes meet other boxes through Bullet's box-box test,
  // which never reads these features, and making them costs a course's hundreds
  // of static boxes most of the load's physics time.
  if (onBody && !box.isTrigger) shape->initializePolyhedralFeatures();
  cs.shape = std::move(shape);
  cs.volume = 8 * h.x() * h.y() * h.z();
}

void buildSphere(ColliderState& cs, const SphereCollider& sphere, Vec3 s) {
  const float r = std::max(std::fabs(sphere.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
  cs.shape = std::make_unique<btSphereShape>(r);
  cs.volume = 4.0f / 3.0f * kPi * r * r * r;
}

void buildCapsule(ColliderState& cs, const CapsuleCollider& capsule, Vec3 s) {
  const int axis = std::clamp(capsule.direction, 0, 2);
  const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float r = std::max(std::fabs(capsule.radius) * across, kMinExtent);
  // Bullet's height runs from cap centre to cap centre.
  const float between = std::max(std::fabs(capsule.height) * along - 2 * r, 0.0f);
  if (axis == 0)
    cs.shape = std::make_unique<btCapsuleShapeX>(r, between);
  else if (axis == 1)
    cs.shape = std::make_unique<btCapsuleShape>(r, between);
  else
    cs.shape = std::make_unique<btCapsuleShapeZ>(r, between);
  cs.volume = kPi * r * r * between + 4.0f / 3.0f * kPi * r * r * r;
}

bool buildMesh(ColliderState& cs, const MeshCollider& mesh) {
  const size_t vertexCount = mesh.vertices.size();
  bool valid = !mesh.indices.empty() && mesh.indices.size() % 3 == 0;
  for (int i : mesh.indices) valid = valid && i >= 0 && static_cast<size_t>(i) < vertexCount;
  if (!valid) {
    Log::warning("MeshCollider on '" + mesh.object().name +
                 "' has no valid triangles; it is left out of the physics world");
    return false;
  }
  cs.meshVertices.clear();
  cs.meshVertices.reserve(vertexCount * 3);
  for (Vec3 v : mesh.vertices) {
    const Vec3 w = scaled(v, cs.scale);  // signed: a mirrored object mirrors its mesh
    cs.meshVertices.insert(cs.meshVertices.end(), {w.x, w.y, w.z});
  }
  cs.meshIndices = mesh.indices;
  cs.meshData = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(cs.meshIndices.size() / 3), cs.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertexCount), cs.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.meshData.get(), true, true);
  cs.volume = 0;
  cs.isMesh = true;
  return true;
}

}  // namespace

bool buildShape(ColliderState& cs, bool onBody) {
  const Collider& c = *cs.collider;
  const Vec3 s = absolute(cs.scale);
  cs.isMesh = false;
  cs.shape.reset();
  cs.meshData.reset();
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    buildBox(cs, *box, s, onBody);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    buildSphere(cs, *sphere, s);
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    buildCapsule(cs, *capsule, s);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    return buildMesh(cs, *mesh);
  } else {
    Log::warning("Collider on '" + c.object().name + "' has a shape the physics world does not know");
    return false;
  }
  return true;
}

}  // namespace engine
