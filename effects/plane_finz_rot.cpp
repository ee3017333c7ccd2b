#include "effects/plane_finz_rot.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace effects {

void PlaneFinzRot::update() {
  const float degrees = speed * engine::Time::deltaTime();
  // A turn about z alone: Quat::euler(0, 0, degrees) is (0, 0, sin, cos) of the half angle.
  if (degrees != turnDegrees_) {
    turnDegrees_ = degrees;
    turn_ = engine::Quat::euler(0, 0, degrees);
  }
  const float s = turn_.z, c = turn_.w;
  const size_t parts = std::min(Finzz.size(), static_cast<size_t>(kParts));
  for (size_t i = 0; i < parts; ++i) {
    engine::SceneObject* part = Finzz[i];
    if (!part || part->destroyed()) continue;
    // localRotation() * turn with the turn's zero x and y terms left out.
    const engine::Quat q = part->transform.localRotation();
    part->transform.setLocalRotation(
        {q.x * c + q.y * s, q.y * c - q.x * s, q.w * s + q.z * c, q.w * c - q.z * s});
  }
}

}  // namespace effects
