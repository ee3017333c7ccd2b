/*
 * Passes a stunt's three viewpoints to the player_Car on the root of whatever enters, so child
 * colliders work too; other objects are ignored.
 */
#include "course/stunt_viewpoints.h"

#include "course/player_car.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace course {

void StuntViewpoints::onTriggerEnter(engine::Collider& other) {
  engine::Transform* top = other.object().transform.root();
  auto* stunt = top->object().getComponent<player_Car>();
  if (!stunt) return;
  stunt->stunt_point_One = one;
  stunt->Stunt_Point_Two = two;
  stunt->Stunt_Point_Three = three;
}

}  // namespace course
