#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// One unit mesh stretched to `dims` (object-local metres) with its centre at `centre` (object-local).
DrawItem place(MeshShape mesh, Vec3 position, Quat rot, Vec3 scale, Vec3 centre, Vec3 dims,
               const MeshRenderer& r) {
  const Vec3 k = mul(scale, dims);
  DrawItem item;
  item.mesh = mesh;
  item.model = trs(position + rot * mul(scale, centre), rot, k);
  // Normals go through the inverse transpose of rotation * scale, which is rotation * (1 / scale).
  const auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 1.0f; };
  item.normalMatrix = trs({}, rot, {inv(k.x), inv(k.y), inv(k.z)});
  item.color = r.color;
  item.castShadow = r.castShadow;
  item.mirrored = k.x * k.y * k.z < 0;
  return item;
}

}  // namespace

CameraView viewFrom(const Camera& camera, int width, int height) {
  const Transform& t = camera.transform();
  CameraView v;
  v.eye = t.position();
  v.view = viewMatrix(v.eye, t.rotation());
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  v.projection = perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
  v.viewProjection = v.projection * v.view;
  return v;
}

void appendDraws(const MeshRenderer& r, std::vector<DrawItem>& out) {
  const Transform& t = r.transform();
  const Vec3 position = t.position();
  const Quat rot = t.rotation();
  const Vec3 scale = t.lossyScale();
  const Vec3 s = r.size;
  switch (r.shape) {
    case Primitive::Box:
      out.push_back(place(MeshShape::Box, position, rot, scale, r.offset, s, r));
      break;
    case Primitive::Sphere:
      out.push_back(place(MeshShape::Sphere, position, rot, scale, r.offset, {s.x, s.x, s.x}, r));
      break;
    case Primitive::Cylinder:
      out.push_back(place(MeshShape::Cylinder, position, rot, scale, r.offset, {s.x, s.y, s.x}, r));
      break;
    case Primitive::Plane:
      out.push_back(place(MeshShape::Plane, position, rot, scale, r.offset, {s.x, 1, s.z}, r));
      break;
    case Primitive::Capsule: {
      // A capsule shorter than its diameter is a sphere.
      const float d = s.x;
      const float straight = std::max(s.y - d, 0.0f);
      const Vec3 half{0, straight * 0.5f, 0};
      if (straight > 0)
        out.push_back(place(MeshShape::Cylinder, position, rot, scale, r.offset, {d, straight, d}, r));
      out.push_back(place(MeshShape::Sphere, position, rot, scale, r.offset + half, {d, d, d}, r));
      if (straight > 0)
        out.push_back(place(MeshShape::Sphere, position, rot, scale, r.offset - half, {d, d, d}, r));
      break;
    }
  }
}

void collectDraws(Engine& engine, std::vector<DrawItem>& out) {
  out.clear();
  for (Scene* scene : {&engine.scene(), &engine.persistentScene()})
    for (const auto& object : scene->objects()) {
      if (!object->activeInHierarchy() || object->destroyed()) continue;
      for (const auto& c : object->components())
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get()); r && r->enabled) appendDraws(*r, out);
    }
}

}  // namespace engine
