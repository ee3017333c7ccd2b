#include "vehicle/vehicle_camera.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace vehicle {

namespace {
constexpr float kPi = 3.14159265358979f;

float headingOf(engine::Vec3 dir) { return std::atan2(dir.x, dir.z); }

// Turns `from` towards `to` by `t` along the shorter way round.
float lerpAngle(float from, float to, float t) {
  float delta = to - from;
  // Within half a turn the remainder is the difference itself (exactly, as
  // remainder is); only a longer way round needs the library call.
  if (!(std::fabs(delta) <= kPi)) delta = std::remainder(delta, 2 * kPi);
  return from + delta * t;
}
}  // namespace

void VehicleCamera::onEnable() { placed_ = false; }

void VehicleCamera::pickUpFromCamera(engine::Vec3 targetPos) {
  const engine::Vec3 cam = transform().position();
  const engine::Vec3 toTarget{targetPos.x - cam.x, 0, targetPos.z - cam.z};
  if (toTarget.lengthSquared() > 1e-6f) yaw_ = headingOf(toTarget);
  y_ = cam.y;
}

void VehicleCamera::lateUpdate() {
  if (!target) return;
  // A target that has not changed since the last frame (nor anything above
  // it), as on a frame without a physics step, has the same position and heading.
  const uint64_t version = target->version();
  if (target != seenTarget_ || version != seenVersion_) {
    seenTarget_ = target;
    seenVersion_ = version;
    targetPos_ = target->position();
    const engine::Vec3 fwd = target->forward();
    const engine::Vec3 flat{fwd.x, 0, fwd.z};
    targetHasHeading_ = flat.lengthSquared() > 1e-6f;
    if (targetHasHeading_) targetYaw_ = headingOf(flat);
  }
  const engine::Vec3 targetPos = targetPos_;
  const float wantedYaw = targetHasHeading_ ? targetYaw_ : yaw_;
  const float wantedY = targetPos.y + height;

  if (!placed_) {
    if (everPlaced_) {
      pickUpFromCamera(targetPos);
    } else {
      yaw_ = wantedYaw;
      y_ = wantedY;
    }
    placed_ = everPlaced_ = true;
  } else {
    const float dt = engine::Time::deltaTime();
    // The frame time and the dampings rarely change: the blend factors are made again only when they do.
    if (dt != blendDt_ || rotationDamping != blendRotation_ || heightDamping != blendHeight_) {
      blendDt_ = dt;
      blendRotation_ = rotationDamping;
      blendHeight_ = heightDamping;
      rotationBlend_ = 1 - std::exp(-rotationDamping * dt);
      heightBlend_ = 1 - std::exp(-heightDamping * dt);
    }
    yaw_ = lerpAngle(yaw_, wantedYaw, rotationBlend_);
    y_ += (wantedY - y_) * heightBlend_;
  }

  const engine::Vec3 back{std::sin(yaw_), 0, std::cos(yaw_)};
  engine::Vec3 pos = targetPos - back * distance;
  pos.y = y_;
  engine::Transform& t = transform();
  const engine::Vec3 aim = targetPos + engine::Vec3::up() * lookHeight;
  if (t.parent()) {
    t.setPosition(pos);
    t.lookAt(aim);
    return;
  }
  // A camera at the top of the hierarchy stands exactly at `pos`: the same
  // pose as setPosition then lookAt, set as one change.
  const engine::Vec3 dir = aim - pos;
  if (dir.lengthSquared() > 1e-12f)
    t.setLocalPositionAndRotation(pos, engine::Quat::lookRotation(dir, engine::Vec3::up()));
  else
    t.setLocalPosition(pos);
}

}  // namespace vehicle
