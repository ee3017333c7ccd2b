#include "course/parking_bay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace course {
namespace {

constexpr float kDegreesPerRadian = 57.2957795f;

}  // namespace

void ParkingBay::show(BayState state, float holdLeft) {
  state_ = state;
  holdLeft_ = state == BayState::Parked ? std::max(0.0f, holdLeft) : 0.0f;
  if (outline) outline->color = colourOf(state);
  // Outside, the outline glows warm orange so the bay stands out down the last straight. The
  // tint follows the glow so that light on the outline keeps its hue instead of washing it white.
  if (glow) {
    const engine::Color c = state == BayState::Outside ? engine::Color{0.9f, 0.42f, 0.04f} : colourOf(state);
    glow->material.emissive = c;
    glow->material.tint = c;
  }
}

engine::Color ParkingBay::colourOf(BayState state) {
  switch (state) {
    case BayState::Inside:
      return {0.95f, 0.55f, 0.10f};  // orange: in, not yet settled
    case BayState::Parked:
      return {0.20f, 0.85f, 0.30f};  // green
    case BayState::Outside:
      break;
  }
  return {0.95f, 0.82f, 0.12f};  // the bay's yellow paint
}

ParkingCheck ParkingBay::check(const std::vector<engine::Vec3>& corners, engine::Vec3 velocity,
                               engine::Vec3 heading) const {
  ParkingCheck c;
  if (corners.empty()) return c;
  const engine::Transform& bay = transform();

  // The footprint in the bay's frame: x across, z along its heading.
  float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  for (const engine::Vec3& corner : corners) {
    const engine::Vec3 local = bay.inverseTransformDirection(corner - bay.position());
    minX = std::min(minX, local.x);
    maxX = std::max(maxX, local.x);
    minZ = std::min(minZ, local.z);
    maxZ = std::max(maxZ, local.z);
  }
  const float halfWidth = width / 2, halfLength = length / 2;
  c.inside = minX >= -halfWidth && maxX <= halfWidth && minZ >= -halfLength && maxZ <= halfLength;
  if (stopLine) c.inside = c.inside && (*stopLine >= 0 ? maxZ <= *stopLine : minZ >= *stopLine);

  const engine::Vec3 flatVelocity{velocity.x, 0, velocity.z};
  c.still = flatVelocity.length() < kMaxSpeed;

  const engine::Vec3 forward = bay.forward();
  const float vehicleYaw = std::atan2(heading.x, heading.z);
  const float bayYaw = std::atan2(forward.x, forward.z);
  float error = std::fabs(vehicleYaw - bayYaw) * kDegreesPerRadian;
  if (error > 180) error = 360 - error;
  c.aligned = error <= kMaxHeadingError;
  c.headingError = error;

  // Accuracy: how far the footprint's centre sits from the bay's, against the
  // room it has to move each way, and the heading error against its limit.
  if (c.inside) {
    const float slackX = halfWidth - (maxX - minX) / 2;
    const float slackZ = halfLength - (maxZ - minZ) / 2;
    const float offX = std::fabs((minX + maxX) / 2);
    const float offZ = std::fabs((minZ + maxZ) / 2);
    const float across = slackX > 0 ? offX / slackX : 1.0f;
    const float along = slackZ > 0 ? offZ / slackZ : 1.0f;
    const float turned = std::min(1.0f, error / kMaxHeadingError);
    c.accuracy = std::clamp(1 - (across + along + turned) / 3, 0.0f, 1.0f);
  }
  return c;
}

std::array<float, 4> ParkingBay::margins(const std::vector<engine::Vec3>& corners,
                                         const engine::Transform& vehicle) const {
  std::array<float, 4> out{};
  if (corners.empty()) return out;
  // The footprint's box in the vehicle's frame.
  float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  for (const engine::Vec3& corner : corners) {
    const engine::Vec3 local = vehicle.inverseTransformDirection(corner - vehicle.position());
    minX = std::min(minX, local.x);
    maxX = std::max(maxX, local.x);
    minZ = std::min(minZ, local.z);
    maxZ = std::max(maxZ, local.z);
  }
  const engine::Transform& bay = transform();
  const float halfWidth = width / 2, halfLength = length / 2;
  const float front = stopLine && *stopLine >= 0 ? *stopLine : halfLength;
  const float back = stopLine && *stopLine < 0 ? *stopLine : -halfLength;
  const engine::Vec3 ends[4] = {{minX, 0, maxZ}, {maxX, 0, maxZ}, {minX, 0, minZ}, {maxX, 0, minZ}};
  for (size_t i = 0; i < 4; ++i) {
    const engine::Vec3 world = vehicle.position() + vehicle.transformDirection(ends[i]);
    const engine::Vec3 p = bay.inverseTransformDirection(world - bay.position());
    out[i] = std::min({halfWidth - p.x, p.x + halfWidth, front - p.z, p.z - back});
  }
  return out;
}

std::vector<engine::Vec3> footprintOf(const engine::SceneObject& vehicle) {
  std::vector<engine::Vec3> corners;
  for (const engine::BoxCollider* box : vehicle.getComponentsInChildren<engine::BoxCollider>()) {
    if (box->isTrigger) continue;
    const engine::Transform& t = box->object().transform;
    const engine::Vec3 half = box->size * 0.5f;
    for (const float x : {-half.x, half.x})
      for (const float z : {-half.z, half.z})
        corners.push_back(t.transformPoint(box->center + engine::Vec3{x, -half.y, z}));
  }
  return corners;
}

}  // namespace course
