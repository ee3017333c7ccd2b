/*
 * Latches `reached` on the player's first entry; nothing here clears it.
 */
#include "driving/demo_finish.h"

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "progress/object_names.h"

namespace driving {

void DemoFinish::onTriggerEnter(engine::Collider& other) {
  if (reached) return;
  // The collider may belong to a child part, while the tag is compared on the topmost ancestor.
  const engine::SceneObject* root = &other.object();
  while (root->parentObject()) root = root->parentObject();
  if (root->tag != progress::names::kPlayerTag) return;
  reached = true;
  engine::Log::write("Demo finish reached");
}

}  // namespace driving
