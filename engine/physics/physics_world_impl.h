// The state behind PhysicsWorld, shared by the files that work on it:
// physics_world.cpp (the world, rays and the step), physics_bodies.cpp
// (rigid bodies), collider_links.cpp (colliders joining and leaving the
// world) and collider_mirror.cpp (transforms mirrored into the world).
// Internal to engine/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <utility>
#include <vector>

#include "engine/physics/lean_world.h"
#include "engine/physics/moved_colliders.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/trigger_reports.h"

namespace engine {

class SceneObject;

// Solids take the default filter group. Triggers leave it out of their mask, so
// rays cast with the default filter (ours and Bullet's vehicle raycaster) pass
// through them.
inline constexpr int kSolidGroup = btBroadphaseProxy::DefaultFilter;
inline constexpr int kSolidMask = btBroadphaseProxy::AllFilter;
inline constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
inline constexpr int kTriggerMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::DefaultFilter;

// Which pairs reach the narrowphase: nothing within one body; a trigger with
// anything as long as one side moves with a body (a static volume does not
// hear the static road); solids only when one side is dynamic.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

bool isLive(const Collider& c);
bool isLive(const Rigidbody& b);

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  LeanWorld world{&dispatcher, &broadphase, &solver, &config};

  PhysicsRecords records;
  TriggerReports triggers{records};
  MovedColliders movedColliders;
  bool structureDirty = false;                             // some collider is to be (re)linked
  std::vector<std::pair<int, BodyState*>> writeBackOrder;  // kept between steps: no allocation per step

  Impl();
  void updateAabb(btCollisionObject* o);
  void shutdown();
  void removeScene(const Scene& scene);

  // Bodies (physics_bodies.cpp).
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);
  void applyMass(BodyState& b);
  void applyDamping(BodyState& b);
  void addToWorld(BodyState& b);
  void removeFromWorld(BodyState& b);
  void place(BodyState& b, bool teleport);
  void placeTriggers(BodyState& b);
  void rebuildCompound(BodyState& b);
  void applyPending(BodyState& b, float dt);
  void writeBack();

  // Colliders (collider_links.cpp).
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);
  void markSubtreeDirty(const SceneObject& root, bool meshesOnly);
  BodyState* ownerOf(const Collider& c) const;
  bool link(ColliderState& cs);
  void unlink(ColliderState& cs, bool rebuildOwner = true);
  void syncStructure();

  // Mirroring (collider_mirror.cpp).
  void syncPoses();
  void mirror(ColliderState& cs);
};

}  // namespace engine
