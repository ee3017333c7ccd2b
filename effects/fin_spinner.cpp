/*
 * Turns up to four model parts by speed times frame time: 90 degrees per second over 0.02 s is 1.8
 * degrees.
 */
#include "effects/fin_spinner.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace effects {

void PlaneFinzRot::update() {
  const float degrees = speed * engine::Time::deltaTime();
  const engine::Quat turn = engine::Quat::euler(0, 0, degrees);
  const size_t parts = std::min(Finzz.size(), static_cast<size_t>(kParts));
  for (size_t i = 0; i < parts; ++i) {
    engine::SceneObject* part = Finzz[i];
    if (!part || part->destroyed()) continue;
    // Multiplying on the right turns the part about its own axis.
    part->transform.setLocalRotation(part->transform.localRotation() * turn);
  }
}

}  // namespace effects
