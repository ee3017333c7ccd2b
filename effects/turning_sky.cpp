#include "effects/turning_sky.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace effects {

void SCS::update() {
  if (!Player || Player->destroyed()) return;
  const float degrees = CloudsSpeed * engine::Time::deltaTime();
  // The new position and the turn about the local vertical as one change.
  engine::Transform& t = transform();
  const engine::Vec3 at = Player->transform.position();
  const engine::Transform* parent = t.parent();
  t.setLocalPositionAndRotation(parent ? parent->inverseTransformPoint(at) : at,
                                t.localRotation() * engine::Quat::euler(0, degrees, 0));
}

}  // namespace effects
