/*
 * Walks the current and persistent scenes and flattens what they show into per-frame lists of draw
 * items, particles, sprites and projectors. collectDraws and screenBoxOf both place shapes through
 * appendDraws, so a measured box agrees with what is drawn. The particle, sprite and projector
 * collectors share forEachActive, which filters on the object and leaves any test of the component
 * to its callback. Mesh instance and projector items keep raw pointers to their components, so a
 * list is valid only while those components live.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// One unit mesh stretched to `dims` (object-local metres) with its centre at `centre` (object-local).
DrawItem place(MeshShape mesh, Vec3 position, Quat rot, Vec3 scale, Vec3 centre, Vec3 dims,
               const MeshRenderer& r) {
  const Vec3 k = mul(scale, dims);
  DrawItem item;
  item.mesh = mesh;
  // The centre is object-local, so it is scaled and rotated before the position is added: a centre
  // of (1, 0, 0) under scale 2 lands two units along the object's turned x axis.
  item.model = trs(position + rot * mul(scale, centre), rot, k);
  // Normals go through the inverse transpose of rotation * scale, which is rotation * (1 / scale).
  const auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 1.0f; };
  // An axis flattened to zero gets 1 instead of a division by zero, which keeps the matrix finite:
  // k = (2, 0, 1) gives (0.5, 1, 1).
  item.normalMatrix = trs({}, rot, {inv(k.x), inv(k.y), inv(k.z)});
  // Only the renderer's colour is converted; the tint is multiplied in as it stands, so it counts
  // as linear already.
  const Color c = srgbToLinear(r.color);
  const Color t = r.material.tint;
  item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  item.material = r.material;
  item.castShadow = r.castShadow;
  // Two negative axes amount to a half turn and cancel out, so (-1, -1, 1) is not mirrored while
  // (-1, 1, 1) is.
  item.mirrored = k.x * k.y * k.z < 0;
  return item;
}

// Calls `f` with every component of type T on an active object, current scene first.
template <typename T, typename F>
void forEachActive(Engine& engine, F&& f) {
  for (Scene* scene : {&engine.scene(), &engine.persistentScene()})
    for (const auto& object : scene->objects()) {
      if (!object->activeInHierarchy() || object->destroyed()) continue;
      // The cast also matches classes derived from T, and an object holding several matches is
      // reported once for each.
      for (const auto& c : object->components())
        if (const auto* r = dynamic_cast<const T*>(c.get())) f(*r);
    }
}

bool hasPixels(const Texture* t) {
  // The sizes are tested before the cast, so a negative one cannot wrap to a huge count. Widening
  // first keeps the product out of int range limits; a 2 x 2 texture needs exactly 16 entries.
  return t && t->width > 0 && t->height > 0 &&
         t->rgba.size() == static_cast<size_t>(t->width) * t->height * 4;
}

}  // namespace

// Negative input takes the straight segment, so pow never sees a negative base. 0.5 becomes about
// 0.214, and linearToSrgb brings it back.
float srgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float linearToSrgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f; }
Color srgbToLinear(Color c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b), c.a}; }
Color linearToSrgb(Color c) { return {linearToSrgb(c.r), linearToSrgb(c.g), linearToSrgb(c.b), c.a}; }

CameraView viewFrom(const Camera& camera, int width, int height) {
  const Transform& t = camera.transform();
  CameraView v;
  v.eye = t.position();
  v.view = viewMatrix(v.eye, t.rotation());
  // A picture of zero height would divide by zero, so it falls back to a square aspect.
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
      // The plane ignores size.y. Its 1 keeps the scale product that decides `mirrored` from
      // becoming zero.
      out.push_back(place(MeshShape::Plane, position, rot, scale, r.offset, {s.x, 1, s.z}, r));
      break;
    case Primitive::Capsule: {
      // A capsule shorter than its diameter is a sphere.
      const float d = s.x;
      // size.y is the full length including both caps: diameter 0.5 and length 2 leave 1.5
      // straight, so the cap centres sit at ±0.75 and the tips at ±1.
      const float straight = std::max(s.y - d, 0.0f);
      const Vec3 half{0, straight * 0.5f, 0};
      if (straight > 0)
        out.push_back(place(MeshShape::Cylinder, position, rot, scale, r.offset, {d, straight, d}, r));
      // Pushed in every case: with no straight part `half` is zero, and this one sphere at the
      // offset is the whole capsule.
      out.push_back(place(MeshShape::Sphere, position, rot, scale, r.offset + half, {d, d, d}, r));
      if (straight > 0)
        out.push_back(place(MeshShape::Sphere, position, rot, scale, r.offset - half, {d, d, d}, r));
      break;
    }
  }
}

void appendDraws(const MeshInstance& m, std::vector<DrawItem>& out) {
  // screenBoxOf dereferences the mesh of each instance item unchecked and relies on this return.
  if (!m.mesh) return;
  const Transform& t = m.transform();
  const Quat rot = t.rotation();
  const Vec3 k = t.lossyScale();
  DrawItem item;
  item.instance = &m;
  item.model = trs(t.position(), rot, k);
  const auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 1.0f; };
  item.normalMatrix = trs({}, rot, {inv(k.x), inv(k.y), inv(k.z)});
  item.color = m.material.tint;
  item.material = m.material;
  item.castShadow = m.castShadow;
  item.mirrored = k.x * k.y * k.z < 0;
  out.push_back(item);
}

namespace {

// The items drawn by `o` and the active objects below it.
void appendHierarchy(const SceneObject& o, std::vector<DrawItem>& out) {
  // Returning here prunes the whole branch, children included.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  for (const auto& c : o.components()) {
    if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
      if (r->enabled) appendDraws(*r, out);
    } else if (const auto* m = dynamic_cast<const MeshInstance*>(c.get())) {
      if (m->enabled) appendDraws(*m, out);
    }
  }
  for (const Transform* child : o.transform.children()) appendHierarchy(child->object(), out);
}

}  // namespace

std::optional<ScreenBox> screenBoxOf(const SceneObject& object, const Camera& camera, int width, int height) {
  std::vector<DrawItem> items;
  appendHierarchy(object, items);
  const CameraView view = viewFrom(camera, width, height);
  std::optional<ScreenBox> box;
  for (const DrawItem& item : items) {
    // The corners of the mesh's box: a primitive's unit mesh fits the cube of side 1.
    Vec3 lo{-0.5f, -0.5f, -0.5f}, hi{0.5f, 0.5f, 0.5f};
    if (item.instance) {
      const auto& vertices = item.instance->mesh->vertices;
      if (vertices.empty()) continue;
      // Starts from a real vertex, not zero, so a mesh lying away from its origin does not get a
      // box stretched to it.
      lo = hi = vertices.front().position;
      for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
      }
    }
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit of `corner` picks one axis: 5 is binary 101 and takes hi.x, lo.y, hi.z.
      const Vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
      const Vec3 s =
          worldToScreen(view.viewProjection, view.view, item.model.transformPoint(local), width, height);
      // Corners not beyond the near plane have no usable screen position. If none passes, `box`
      // stays empty, which is the "not visible" result.
      if (s.z <= camera.nearClip) continue;
      if (!box) box = ScreenBox{s.x, s.y, s.x, s.y};
      box->left = std::min(box->left, s.x);
      box->top = std::min(box->top, s.y);
      box->right = std::max(box->right, s.x);
      box->bottom = std::max(box->bottom, s.y);
    }
  }
  return box;
}

void collectDraws(Engine& engine, std::vector<DrawItem>& out) {
  out.clear();
  // One walk tests for both kinds, because two forEachActive passes would list all of one kind
  // before the other and lose component order.
  for (Scene* scene : {&engine.scene(), &engine.persistentScene()})
    for (const auto& object : scene->objects()) {
      if (!object->activeInHierarchy() || object->destroyed()) continue;
      for (const auto& c : object->components()) {
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
          if (r->enabled) appendDraws(*r, out);
        } else if (const auto* m = dynamic_cast<const MeshInstance*>(c.get())) {
          if (m->enabled) appendDraws(*m, out);
        }
      }
    }
}

void collectParticles(Engine& engine, std::vector<ParticleInstance>& out, std::vector<ParticleBatch>& batches,
                      const ParticleCull* cull) {
  out.clear();
  batches.clear();
  const bool byDistance = cull && cull->maxDistance > 0;
  const float maxDistance = byDistance ? cull->maxDistance : 0.0f;
  forEachActive<ParticleSystem>(engine, [&](const ParticleSystem& system) {
    // Each system appends its particles in one unbroken run, so a start and a count describe its
    // batch.
    const size_t first = out.size();
    const bool thinned = system.drawShare < 1;
    const auto& particles = system.particles();
    for (size_t i = 0; i < particles.size(); ++i) {
      const Particle& p = particles[i];
      // Written as a negated test so that a NaN lifetime is dropped too.
      if (!(p.remainingLifetime > 0)) continue;
      // The golden ratio's steps spread the kept indices evenly along the list.
      if (thinned && std::fmod(static_cast<double>(i) * 0.6180339887, 1.0) >= system.drawShare) continue;
      if (cull) {
        // 0.71 is just above half the square root of 2, so the reach covers the quad at any
        // rotation; size 2 reaches 1.42.
        const float reach = std::abs(p.size) * 0.71f;  // half the quad's diagonal
        const Vec3 d = p.position - cull->eye;
        if (dot(d, cull->forward) < -reach) continue;
        if (byDistance) {
          const float limit = maxDistance + reach;
          if (d.lengthSquared() > limit * limit) continue;
        }
      }
      out.push_back({p.position, p.size, p.rotation, p.color, p.randomSeed});
    }
    if (out.size() > first) batches.push_back({first, out.size() - first});
  });
}

void collectSprites(Engine& engine, const CameraView& view, std::vector<SpriteItem>& out) {
  out.clear();
  // The camera's right and up in world space: the first two rows of world-to-camera.
  const Vec3 camRight{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)};
  const Vec3 camUp{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)};
  const Vec3 camForward{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)};
  forEachActive<SpriteRenderer>(engine, [&](const SpriteRenderer& r) {
    if (!r.enabled) return;
    const Transform& t = r.transform();
    const Quat rot = t.rotation();
    const Vec3 centre = t.position() + rot * mul(t.lossyScale(), r.offset);
    Vec3 x, y, z;
    // A billboard takes its axes from the camera; the object's rotation still swings its offset.
    if (r.facing == SpriteFacing::Billboard) {
      x = camRight;
      y = camUp;
      z = camForward;
    } else {
      const Quat q = rot * r.rotation;
      x = q * Vec3::right();
      y = q * Vec3::up();
      z = q * Vec3::forward();
    }
    SpriteItem item;
    Mat4& m = item.model;
    // The columns are the quad's world axes at full width and height, so its corner (0.5, 0.5)
    // lands half of each from the centre.
    const Vec3 cols[3] = {x * r.width, y * r.height, z};
    for (int c = 0; c < 3; ++c) {
      m.at(0, c) = cols[c].x;
      m.at(1, c) = cols[c].y;
      m.at(2, c) = cols[c].z;
    }
    m.at(0, 3) = centre.x;
    m.at(1, 3) = centre.y;
    m.at(2, 3) = centre.z;
    item.color = r.color;
    if (hasPixels(r.texture.get())) item.texture = r.texture;
    // Only recorded here; the list stays in scene order and sorting is left to its user.
    item.distance = distance(centre, view.eye);
    out.push_back(std::move(item));
  });
}

void collectProjectors(Engine& engine, std::vector<ProjectorItem>& out) {
  out.clear();
  forEachActive<Projector>(engine, [&](const Projector& p) {
    if (!p.enabled) return;
    const auto tex = p.material.textures.find("_ShadowTex");
    if (tex == p.material.textures.end() || !hasPixels(tex->second.get())) return;
    ProjectorItem item;
    item.view = projectorView(p);
    if (!item.view.valid) return;
    item.projector = &p;
    item.texture = tex->second;
    const float strength = p.material.getFloat("_Transparency", 1);
    // NaN is caught before the clamp, whose comparisons could not be relied on to order it, and
    // gives strength 0.
    item.strength = std::isnan(strength) ? 0.0f : clamp01(strength);
    const float drift = p.material.getFloat("_Distance", 0);
    item.drift = std::isfinite(drift) ? drift : 0.0f;
    out.push_back(std::move(item));
  });
}

}  // namespace engine
