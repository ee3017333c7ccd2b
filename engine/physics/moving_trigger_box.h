// The broadphase box of a static trigger that moves (a swinging gate, a
// sliding volume). Bullet refreshes an active object's bounds every step,
// and one that leaves its box in the tree is re-inserted and collided
// against both trees. A moving static trigger is instead given a box over
// all the ground it has covered lately, as long as that stays within
// kMaxSweep of its bounds: one swinging back and forth ends up with a box
// the per-step refresh stays inside.
//
// The box always holds the trigger's bounds, so the pairs Bullet tests
// include all those it would have tested, and overlaps (which come from the
// shapes alone) are the same. Internal to engine/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_state.h"

namespace engine {

// m: how far beyond its own bounds a moving static trigger's box may reach on
// each side; one that travels further starts over from where it is.
inline constexpr float kMaxSweep = 1.0f;

// Starts the sweep where the trigger stands: on joining the world.
void startSweep(ColliderState& cs);
// After the trigger moved: widens its box over the new bounds, or starts the
// sweep over when they are too far from where it started.
void coverSweep(ColliderState& cs, btBroadphaseInterface& broadphase, btDispatcher& dispatcher);

}  // namespace engine
