// Bullet shapes for the collider components. Internal to engine/physics.
#pragma once

#include "engine/physics/physics_state.h"

namespace engine {

// Builds the collider's shape at the scale in `cs.scale`, with its volume;
// false (with a log line) when there is nothing valid to build.
bool buildShape(ColliderState& cs, bool onBody);

}  // namespace engine
