/*
 * Fixes the orbit's centre once at start, so a target that moves later is not followed; at
 * speedMod 1, a 0.1 s frame turns 2 degrees.
 */
#include "course/camorbit.h"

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
  transform().rotateAround(point, engine::Vec3::up(),
                           engine::Time::deltaTime() * kDegreesPerSecond * speedMod);
}

}  // namespace course
