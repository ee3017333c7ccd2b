#include "course/barrier_touch.h"

#include "course/level_score.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "progress/object_names.h"

namespace course {

void BarrierTouch::onTriggerEnter(engine::Collider& other) {
  // The sleeve hears each of the vehicle's colliders; only the one tagged on its body counts.
  if (score && other.object().compareTag(progress::names::kPlayerTag)) score->barrierHit();
}

}  // namespace course
