// Where a collider stands, worked out from its transform chain, and the
// versions of that chain its mirroring depends on. Internal to engine/physics.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/physics_state.h"

namespace engine {

class SceneObject;

// The versions a collider's mirroring depends on, in one walk up its chain:
// `all` is the transform's version(), `belowBody` the latest local change
// below the body's transform (0 for a collider on the body's own object),
// `scaleOrParent` the latest scale or parent change anywhere in the chain.
struct ChainVersions {
  uint64_t all = 0, belowBody = 0, scaleOrParent = 0;
};
ChainVersions chainVersions(const Transform& t, const Transform* bodyTransform);

// Pose of the collider's center in the body object's frame, in metres (the
// body's scale applied, as Bullet bodies carry none).
void relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& position, Quat& rotation);

// World pose of a static collider's center.
btTransform staticPose(const Collider& c);

// Records what the pose on the body was worked out from.
void rememberPoseSource(ColliderState& cs, const ChainVersions& v);

}  // namespace engine
