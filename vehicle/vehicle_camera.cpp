#include "vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace vehicle {

namespace {
using engine::kPi;
constexpr float kOrbitLowest = 5, kOrbitHighest = 80;  // orbit pitch (deg)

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
  switch (view_) {
    case View::Chase:
    case View::NearChase:
      return follow(targetPos, wantedYaw, targetPos.y + height);
    case View::Cab: {
      const engine::SceneObject* eye = target->object().findChild(eyeObject);
      const engine::Quat turn = target->rotation();
      place(eye ? eye->transform.position() : targetPos + turn * cabEye, turn);
      // Back in a chase view, the camera swings out from here.
      placed_ = false;
      return;
    }
    case View::TopDown: {
      // The heading eases round as in the chase, so a wobble of the body does not spin the picture.
      if (!placed_) yaw_ = wantedYaw;
      yaw_ = lerpAngle(yaw_, wantedYaw, rotationBlend(engine::Time::deltaTime()));
      placed_ = true;
      const engine::Vec3 heading{std::sin(yaw_), 0, std::cos(yaw_)};
      place(targetPos + heading * topDownLead + engine::Vec3::up() * topDownHeight,
            engine::Quat::lookRotation(-engine::Vec3::up(), heading));
      y_ = targetPos.y + topDownHeight;
      return;
    }
    case View::Orbit: {
      const float around = wantedYaw + kPi - orbitYaw_ * engine::kDegToRad;
      const float up = orbitPitch_ * engine::kDegToRad;
      const engine::Vec3 offset{std::sin(around) * std::cos(up), std::sin(up),
                                std::cos(around) * std::cos(up)};
      const engine::Vec3 aim = targetPos + engine::Vec3::up() * lookHeight;
      const engine::Vec3 pos = aim + offset * orbitDistance;
      place(pos, engine::Quat::lookRotation(aim - pos, engine::Vec3::up()));
      placed_ = false;
      return;
    }
  }
}

void VehicleCamera::setView(View view) {
  view_ = view;
  if (view == View::Chase) {
    distance = kChaseDistance;
    height = kChaseHeight;
  } else if (view == View::NearChase) {
    distance = kNearChaseDistance;
    height = kNearChaseHeight;
  }
  placed_ = false;
}

void VehicleCamera::orbit(float yawDegrees, float pitchDegrees) {
  orbitYaw_ = std::remainder(orbitYaw_ + yawDegrees, 360.0f);
  orbitPitch_ = std::clamp(orbitPitch_ + pitchDegrees, kOrbitLowest, kOrbitHighest);
}

float VehicleCamera::rotationBlend(float dt) {
  // The frame time and the dampings rarely change: the blend factors are made again only when they do.
  if (dt != blendDt_ || rotationDamping != blendRotation_ || heightDamping != blendHeight_) {
    blendDt_ = dt;
    blendRotation_ = rotationDamping;
    blendHeight_ = heightDamping;
    rotationBlend_ = 1 - std::exp(-rotationDamping * dt);
    heightBlend_ = 1 - std::exp(-heightDamping * dt);
  }
  return rotationBlend_;
}

void VehicleCamera::follow(engine::Vec3 targetPos, float wantedYaw, float wantedY) {
  if (!placed_) {
    if (everPlaced_) {
      pickUpFromCamera(targetPos);
    } else {
      yaw_ = wantedYaw;
      y_ = wantedY;
    }
    placed_ = everPlaced_ = true;
  } else {
    yaw_ = lerpAngle(yaw_, wantedYaw, rotationBlend(engine::Time::deltaTime()));
    y_ += (wantedY - y_) * heightBlend_;
  }

  const engine::Vec3 back{std::sin(yaw_), 0, std::cos(yaw_)};
  engine::Vec3 pos = targetPos - back * distance;
  pos.y = y_;
  const engine::Vec3 aim = targetPos + engine::Vec3::up() * lookHeight;
  if (transform().parent()) {
    transform().setPosition(pos);
    transform().lookAt(aim);
    return;
  }
  // A camera at the top of the hierarchy stands exactly at `pos`: the same
  // pose as setPosition then lookAt, set as one change.
  const engine::Vec3 dir = aim - pos;
  if (dir.lengthSquared() > 1e-12f)
    transform().setLocalPositionAndRotation(pos, engine::Quat::lookRotation(dir, engine::Vec3::up()));
  else
    transform().setLocalPosition(pos);
}

void VehicleCamera::place(engine::Vec3 position, engine::Quat rotation) {
  engine::Transform& t = transform();
  if (t.parent()) {
    t.setPosition(position);
    t.setRotation(rotation);
  } else {
    t.setLocalPositionAndRotation(position, rotation);
  }
  everPlaced_ = true;
}

}  // namespace vehicle
