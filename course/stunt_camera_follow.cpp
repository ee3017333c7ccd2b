#include "course/stunt_camera_follow.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "progress/object_names.h"

namespace course {

void SmoothFollow1::lateUpdate() {
  if (target) return;
  // No player yet (or switched off): try again next frame.
  if (engine::SceneObject* player = engine::Engine::current().findWithTag(progress::names::kPlayerTag))
    target = &player->transform;
}

}  // namespace course
