#include "world/props.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/math.h"
#include "world/mesh_builder.h"

namespace world {
namespace {

const Color kConcrete{1.0f, 1.0f, 1.0f};  // drawn over the concrete texture
const Color kStripeRed{1.1f, 0.1f, 0.08f};
const Color kStripeWhite{1.3f, 1.3f, 1.28f};
const Color kOrange{0.95f, 0.38f, 0.05f};
const Color kGalvanised{0.62f, 0.64f, 0.66f};
const Color kBark{0.30f, 0.21f, 0.13f};
const Color kTurbineWhite{0.90f, 0.91f, 0.93f};

using engine::kPi;

Quat yawRotation(float degrees) { return Quat::euler(0, degrees, 0); }

// Alternating red and white stripes along the top band of a barrier or rail, `stripe` metres each.
void stripes(MeshBuilder& m, Vec3 centre, Vec3 size, float stripe) {
  const int count = std::max(1, static_cast<int>(std::round(size.z / stripe)));
  const float each = size.z / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const float z = -size.z / 2 + each * (static_cast<float>(i) + 0.5f);
    m.box(centre + Vec3{0, 0, z}, {size.x, size.y, each}, i % 2 ? kStripeWhite : kStripeRed);
  }
}

// Uniform draws from a standard engine, so every platform gets the same scenery.
class Draws {
 public:
  explicit Draws(uint32_t seed) : engine_(seed) {}
  float value() { return static_cast<float>(engine_()) / 4294967296.0f; }
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }

 private:
  std::mt19937 engine_;
};

}  // namespace

engine::Mesh coneMesh() {
  MeshBuilder m;
  m.box({0, 0.02f, 0}, {0.42f, 0.04f, 0.42f}, kOrange);
  m.frustum({0, 0.04f, 0}, Vec3::up(), 0.17f, 0.11f, 0.25f, 12, kOrange, false);
  m.frustum({0, 0.29f, 0}, Vec3::up(), 0.11f, 0.085f, 0.12f, 12, kStripeWhite, false);
  m.frustum({0, 0.41f, 0}, Vec3::up(), 0.085f, 0.03f, 0.3f, 12, kOrange);
  return m.take();
}

engine::Mesh barrierMesh(Vec3 size) {
  MeshBuilder m;
  const float bottom = -size.y / 2;
  // A concrete profile wide at the foot, narrowing up to a striped top band.
  m.taperedBox({0, bottom, 0}, {size.x, size.y * 0.35f, size.z}, 0.75f, 1, kConcrete);
  m.taperedBox({0, bottom + size.y * 0.35f, 0}, {size.x * 0.75f, size.y * 0.35f, size.z}, 0.7f, 1, kConcrete);
  stripes(m, {0, bottom + size.y * 0.85f, 0}, {size.x * 0.53f, size.y * 0.3f, size.z}, 2);
  return m.take();
}

engine::Mesh railMesh(Vec3 size) {
  MeshBuilder m;
  const float bottom = -size.y / 2;
  // Posts every two metres under a striped top rail and a plain middle one.
  const int posts = std::max(2, static_cast<int>(size.z / 2) + 1);
  for (int i = 0; i < posts; ++i) {
    const float z =
        -size.z / 2 + 0.1f + (size.z - 0.2f) * static_cast<float>(i) / static_cast<float>(posts - 1);
    m.box({0, bottom + size.y * 0.45f, z}, {0.14f, size.y * 0.9f, 0.14f}, kGalvanised);
  }
  stripes(m, {0, bottom + size.y * 0.9f, 0}, {size.x * 0.45f, size.y * 0.2f, size.z}, 2);
  m.box({0, bottom + size.y * 0.5f, 0}, {size.x * 0.3f, size.y * 0.12f, size.z}, kGalvanised);
  return m.take();
}

engine::Mesh lightPoleMesh(float height) {
  MeshBuilder m;
  m.frustum({0, 0, 0}, Vec3::up(), 0.16f, 0.09f, height, 10, kGalvanised);
  // An arm reaching out over the road (towards +x) with the lamp head at its end.
  m.box({0.9f, height - 0.1f, 0}, {1.8f, 0.1f, 0.1f}, kGalvanised);
  m.box({1.8f, height - 0.2f, 0}, {0.7f, 0.14f, 0.3f}, {0.25f, 0.25f, 0.27f});
  m.box({1.8f, height - 0.29f, 0}, {0.55f, 0.03f, 0.22f}, {1.0f, 0.93f, 0.75f});
  return m.take();
}

engine::Mesh pineMesh() {
  MeshBuilder m;
  m.cylinder({0, 0, 0}, Vec3::up(), 0.22f, 2.5f, 7, kBark);
  const Color needles[3] = {{0.10f, 0.26f, 0.12f}, {0.12f, 0.30f, 0.13f}, {0.14f, 0.34f, 0.15f}};
  for (int i = 0; i < 3; ++i) {
    const float y = 1.8f + 2.4f * static_cast<float>(i), r = 2.6f - 0.7f * static_cast<float>(i);
    m.frustum({0, y, 0}, Vec3::up(), r, 0.15f, 3.6f, 9, needles[i]);
  }
  return m.take();
}

engine::Mesh broadTreeMesh() {
  MeshBuilder m;
  m.cylinder({0, 0, 0}, Vec3::up(), 0.3f, 3.4f, 7, kBark);
  // A rounded crown from three stacked frustums.
  const Color leaves{0.22f, 0.42f, 0.15f};
  m.frustum({0, 2.8f, 0}, Vec3::up(), 1.6f, 3.2f, 1.6f, 10, leaves);
  m.frustum({0, 4.4f, 0}, Vec3::up(), 3.2f, 2.8f, 1.6f, 10, {0.25f, 0.46f, 0.17f}, false);
  m.frustum({0, 6.0f, 0}, Vec3::up(), 2.8f, 0.8f, 1.8f, 10, {0.28f, 0.50f, 0.19f});
  return m.take();
}

engine::Mesh bushMesh() {
  MeshBuilder m;
  const Color leaves{0.20f, 0.38f, 0.14f};
  m.frustum({0, 0, 0}, Vec3::up(), 0.9f, 1.3f, 0.6f, 8, leaves);
  m.frustum({0, 0.6f, 0}, Vec3::up(), 1.3f, 0.4f, 0.8f, 8, {0.24f, 0.43f, 0.16f});
  return m.take();
}

engine::Mesh shedMesh() {
  MeshBuilder m;
  const float w = 18, l = 30, h = 7;
  m.box({0, h / 2, 0}, {w, h, l}, {0.60f, 0.63f, 0.66f});
  // A gabled roof: two sloping plates meeting over the ridge, and the gable ends.
  const Color roof{0.55f, 0.20f, 0.16f};
  const float ridge = h + 2.6f;
  m.quad({w / 2 + 0.4f, h - 0.1f, l / 2 + 0.4f}, {w / 2 + 0.4f, h - 0.1f, -l / 2 - 0.4f},
         {0, ridge, -l / 2 - 0.4f}, {0, ridge, l / 2 + 0.4f}, roof);
  m.quad({-w / 2 - 0.4f, h - 0.1f, -l / 2 - 0.4f}, {-w / 2 - 0.4f, h - 0.1f, l / 2 + 0.4f},
         {0, ridge, l / 2 + 0.4f}, {0, ridge, -l / 2 - 0.4f}, roof);
  m.triangle({-w / 2, h, l / 2}, {w / 2, h, l / 2}, {0, ridge, l / 2}, {0.60f, 0.63f, 0.66f});
  m.triangle({w / 2, h, -l / 2}, {-w / 2, h, -l / 2}, {0, ridge, -l / 2}, {0.60f, 0.63f, 0.66f});
  // A roller door on the front.
  m.box({0, 2.4f, l / 2 + 0.03f}, {6, 4.8f, 0.06f}, {0.35f, 0.37f, 0.40f});
  return m.take();
}

engine::Mesh containerMesh(Color colour) {
  MeshBuilder m;
  const float w = 2.44f, h = 2.6f, l = 6.06f;
  m.box({0, h / 2, 0}, {w, h, l}, colour);
  // Corrugation ribs along both sides.
  const Color rib{colour.r * 0.8f, colour.g * 0.8f, colour.b * 0.8f};
  for (int i = 0; i < 12; ++i)
    for (const float side : {-1.0f, 1.0f})
      m.box({side * (w / 2 + 0.02f), h / 2, -l / 2 + 0.3f + 0.49f * static_cast<float>(i)},
            {0.04f, h - 0.2f, 0.12f}, rib);
  return m.take();
}

engine::Mesh turbineTowerMesh(float height) {
  MeshBuilder m;
  m.frustum({0, 0, 0}, Vec3::up(), 2.2f, 1.2f, height, 20, kTurbineWhite);
  m.cylinder({0, 0, 0}, Vec3::up(), 4, 1.2f, 20, kConcrete);  // foundation
  return m.take();
}

engine::Mesh nacelleMesh() {
  MeshBuilder m;
  // The housing behind the rotor (which turns at the origin, facing +z).
  m.taperedBox({0, -1.6f, -4.6f}, {3.2f, 3.2f, 8.0f}, 0.85f, 0.95f, kTurbineWhite);
  m.cylinder({0, 0, -0.6f}, {0, 0, 1}, 1.0f, 0.6f, 16, kTurbineWhite);
  return m.take();
}

engine::Mesh rotorMesh(float bladeLength) {
  MeshBuilder m;
  // A pointed spinner on the hub, three blades a third of a turn apart.
  m.cylinder({0, 0, -0.4f}, {0, 0, 1}, 1.1f, 0.8f, 16, kTurbineWhite, false);
  m.frustum({0, 0, 0.4f}, {0, 0, 1}, 1.1f, 0.05f, 1.6f, 16, kTurbineWhite);
  for (int i = 0; i < 3; ++i) {
    const Quat turn = Quat::euler(0, 0, 120.0f * static_cast<float>(i));
    // Root wide and thick, tip slim; slightly pitched so the blade shows its face.
    MeshBuilder blade;
    blade.taperedBox({0, 0.8f, 0}, {0.35f, bladeLength, 1.6f}, 0.5f, 0.25f, kTurbineWhite,
                     Quat::euler(0, 12, 0));
    m.append(blade.mesh(), {{0, 0, 0}, turn, 1});
  }
  return m.take();
}

std::vector<Prop> placeScenery(const RoadPath& road, const TerrainLayout& ground) {
  validate(road);
  std::vector<Prop> props;
  Draws draws(ground.seed * 7919u + 17u);
  const float water = ground.groundY + kGroundAboveBoundary - kWaterBelowGround;

  // Trees and bushes: candidates thrown round the road, kept where the ground is dry and clear.
  const auto onGround = [&](float x, float z, PropKind kind, float scale) {
    if (distanceToCentreLine(road, x, z) < kTreeClearance) return;
    if (ground.yardRadius > 0 && std::hypot(x - ground.yard.x, z - ground.yard.z) < ground.yardRadius + 10)
      return;
    const float y = terrainHeight(ground, x, z);
    if (y < water + 0.1f) return;
    props.push_back({kind, {x, y - 0.2f, z}, draws.range(0, 360), scale});
  };
  const size_t legs = road.legs.size();
  for (int i = 0; i < 420; ++i) {
    const size_t leg = std::min(legs - 1, static_cast<size_t>(draws.value() * static_cast<float>(legs)));
    const Vec3 at = engine::lerp(road.points[leg], road.points[leg + 1], draws.value());
    const float angle = draws.range(0, 2 * kPi), reach = 20 + 480 * draws.value() * draws.value();
    const float x = at.x + std::cos(angle) * reach, z = at.z + std::sin(angle) * reach;
    const float pick = draws.value();
    const PropKind kind = pick < 0.45f ? PropKind::Pine : pick < 0.75f ? PropKind::BroadTree : PropKind::Bush;
    onGround(x, z, kind, draws.range(0.8f, 1.5f));
  }

  // Light poles on every other pillar cap, alternating sides, leaning their arms over the road; each
  // stands in the line of the barrier along the deck's edge, which holds it.
  constexpr float kPoleOut = 0.4f;  // beyond the deck's edge (m)
  const std::vector<Pillar> piers = pillars(road, ground.groundY);
  for (size_t i = 0; i < piers.size(); i += 2) {
    const Pillar& p = piers[i];
    const float side = (i / 2) % 2 ? 1.0f : -1.0f;
    const Vec3 right{p.forward.z, 0, -p.forward.x};
    const float heading = std::atan2(p.forward.x, p.forward.z) * 180 / kPi;
    // The pole's arm reaches along its +x: turn it to point across the road.
    const float yaw = heading + (side > 0 ? 180.0f : 0.0f);
    props.push_back({PropKind::LightPole,
                     p.top + Vec3{0, 1.2f, 0} + right * (side * (road.width / 2 + kPoleOut)), yaw, 1});
  }

  // In front of the walls closing both ends of the road: barriers across the back of the start, cones and
  // barriers at the run-out's end.
  const auto across = [&](size_t from, size_t to, float inset, PropKind kind, int count) {
    const Vec3 a = road.points[from], b = road.points[to];
    const Vec3 d = Vec3{a.x - b.x, 0, a.z - b.z}.normalized();
    const Vec3 right{d.z, 0, -d.x};
    const float heading = std::atan2(d.x, d.z) * 180 / kPi;
    for (int k = 0; k < count; ++k) {
      const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(count) - 0.5f;
      props.push_back({kind, a - d * inset + right * (t * (road.width - 1.5f)), heading + 90, 1});
    }
  };
  const size_t last = road.points.size() - 1;
  across(0, 1, 0.8f, PropKind::Barrier, 4);
  across(last, last - 1, 0.8f, PropKind::Barrier, 4);
  across(last, last - 1, 3.5f, PropKind::Cone, 6);

  // The yard: a shed, stacked containers and a ring of cones.
  if (ground.yardRadius > 0) {
    const Vec3 c = ground.yard;
    const float y = terrainHeight(ground, c.x, c.z);
    props.push_back({PropKind::Shed, {c.x - ground.yardRadius * 0.45f, y, c.z + 10}, 90, 1});
    props.push_back({PropKind::Shed, {c.x + ground.yardRadius * 0.5f, y, c.z - 15}, 0, 1});
    for (int k = 0; k < 8; ++k) {
      const float x = c.x + static_cast<float>(k % 4) * 3 - 4, z = c.z - ground.yardRadius * 0.5f;
      props.push_back({PropKind::Container, {x, y + (k >= 4 ? 2.6f : 0.0f), z}, 0, 1, k});
    }
    for (int k = 0; k < 10; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / 10;
      props.push_back({PropKind::Cone, {c.x + std::cos(a) * 12, y, c.z + std::sin(a) * 12 + 25}, 0, 1});
    }
  }
  return props;
}

engine::Mesh sceneryMesh(const std::vector<Prop>& props) {
  static const Mesh cone = coneMesh(), pine = pineMesh(), broad = broadTreeMesh(), bush = bushMesh(),
                    shed = shedMesh(), pole = lightPoleMesh(9);
  static const Mesh barrier = barrierMesh({0.6f, 1.0f, 3.0f});
  static const Color kContainerColours[4] = {
      {0.15f, 0.32f, 0.55f}, {0.60f, 0.18f, 0.12f}, {0.20f, 0.45f, 0.28f}, {0.55f, 0.55f, 0.57f}};
  MeshBuilder m;
  for (const Prop& p : props) {
    const Placement at{p.position, yawRotation(p.yaw), p.scale};
    switch (p.kind) {
      case PropKind::Cone:
        m.append(cone, at);
        break;
      case PropKind::Barrier:
        m.append(barrier, {p.position + Vec3{0, 0.5f, 0}, at.rotation, 1});
        break;
      case PropKind::LightPole:
        m.append(pole, at);
        break;
      case PropKind::Pine:
        m.append(pine, at);
        break;
      case PropKind::BroadTree:
        m.append(broad, at);
        break;
      case PropKind::Bush:
        m.append(bush, at);
        break;
      case PropKind::Shed:
        m.append(shed, at);
        break;
      case PropKind::Container:
        m.append(containerMesh(kContainerColours[p.variant % 4]), at);
        break;
    }
  }
  return m.take();
}

}  // namespace world
