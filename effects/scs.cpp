#include "effects/scs.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace effects {

void SCS::update() {
  if (!Player || Player->destroyed()) return;
  const float degrees = CloudsSpeed * engine::Time::deltaTime();
  // A turn about y alone: Quat::euler(0, degrees, 0) is (0, sin, 0, cos) of the half angle.
  if (degrees != turnDegrees_) {
    turnDegrees_ = degrees;
    turn_ = engine::Quat::euler(0, degrees, 0);
  }
  const float s = turn_.y, c = turn_.w;
  // The new position and the turn about the local vertical (localRotation() * turn,
  // its zero terms left out) as one change.
  engine::Transform& t = transform();
  const engine::Vec3 at = Player->transform.position();
  const engine::Transform* parent = t.parent();
  const engine::Quat q = t.localRotation();
  t.setLocalPositionAndRotation(parent ? parent->inverseTransformPoint(at) : at,
                                {q.x * c - q.z * s, q.w * s + q.y * c, q.x * s + q.z * c, q.w * c - q.y * s});
}

}  // namespace effects
