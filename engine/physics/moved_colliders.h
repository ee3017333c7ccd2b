// Which colliders may have moved since the last physics sync, found from the
// transforms their engine reports moved instead of by visiting every one.
// Each registered collider's transform is watched, and its collider link
// leads to the first of its colliders by serial, the others chained behind
// it. Internal to engine/physics.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/physics_state.h"

namespace engine {

class Engine;

class MovedColliders {
 public:
  void add(ColliderState& cs, Transform& transform, Engine& engine);
  void remove(ColliderState& cs, Transform& transform);
  // Bodies came or went: the body transforms are gathered again at the next take.
  void bodiesChanged() { bodyTransformsDirty_ = true; }

  // The colliders at or below the transforms moved since the last take, in
  // serial order: the only ones whose transform version can have changed.
  const std::vector<ColliderState*>& take(const PhysicsRecords& records);

 private:
  void collectAt(const Transform& t);

  Engine* engine_ = nullptr;  // of the colliders' scenes
  // Kept between takes, so that a take allocates nothing.
  std::vector<Transform*> movedTransforms_, walk_;
  std::vector<ColliderState*> moved_;
  std::vector<const Transform*> bodyTransforms_;  // of the registered bodies
  bool bodyTransformsDirty_ = false;
  uint64_t takenAt_ = 0;  // Transform::latestVersion() at the last take
};

}  // namespace engine
