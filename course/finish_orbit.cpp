#include "course/finish_orbit.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace course {
namespace {

constexpr float kDegreesPerSecond = 20;  // at speedMod 1

}  // namespace

void camorbit::start() {
  if (target) point = target->transform.position();
  transform().lookAt(point);
}

void camorbit::update() {
  // What Transform::rotateAround(point, up, degrees) does, with the turn kept
  // from frame to frame and the new position and rotation written as one change.
  const float degrees = engine::Time::deltaTime() * kDegreesPerSecond * speedMod;
  if (degrees != turnDegrees_) {
    turnDegrees_ = degrees;
    turn_ = engine::Quat::axisAngle(engine::Vec3::up(), degrees * engine::kDegToRad);
  }
  engine::Transform& t = transform();
  const engine::Vec3 p = t.position();
  t.setPositionAndRotation(point + turn_ * (p - point), turn_ * t.rotation());
}

}  // namespace course
