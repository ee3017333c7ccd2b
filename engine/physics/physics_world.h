// The Bullet world behind rigid bodies and colliders, stepped at the fixed step.
//
// Trigger reports, after each step: behaviours on a collider's own object that
// holds no rigid body hear each overlap of that collider (a goal volume hears
// every collider of a vehicle). Behaviours on a rigid body's object hear each
// other collider once per entry of the whole body: enter when the first of the
// body's colliders begins to overlap it, exit when the last stops.
//
// Overlaps are those of the poses a step starts from, and count when at least
// one side is a trigger and one side moves with a body (a static volume does
// not hear the static road). Exits come before enters, each in the order the
// listeners and the other colliders were created. A collider that leaves the
// world (its object switched off or destroyed, or the collider disabled) ends
// its overlaps at once: the other side hears the exit right then, the side
// that left hears nothing, being switched off. A scene load ends overlaps with
// its objects silently. Handlers may switch objects off, destroy them or make
// bodies kinematic; what that causes is reported after the reports already due.
//
// Colliders join the world before the next step (or ray): fields set right
// after adding one count; later changes need Collider::rebuild(). Moving,
// scaling or re-parenting objects is picked up by itself.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/math.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
struct BodyState;
struct ColliderState;

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
};

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current engine.
  static PhysicsWorld& get();
  // The world of `engine`, one of its standard systems.
  static PhysicsWorld& of(Engine& engine);

  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // Nearest non-trigger hit along the ray within maxDistance; the ray starts
  // outside what it can hit (a shape around the origin is not reported).
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

  // For the vehicle package. Our collision objects own their user index and
  // pointer. Triggers are left out of the default filter group's mask, so
  // rays with the default filter (btDefaultVehicleRaycaster's) pass them by.
  btDiscreteDynamicsWorld* native() const;

  void fixedStep(float dt) override;
  void sceneUnloading(Scene& scene) override;

  // Called by Rigidbody and Collider.
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  void bodyChanged(Rigidbody& body);  // settings or active state changed
  void bodyMoved(Rigidbody& body);    // teleported through setPose
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void colliderChanged(Collider& collider);

 private:
  struct Impl;
  static BodyState*& stateOf(Rigidbody& body);
  static ColliderState*& stateOf(Collider& collider);
  static void forgetWorld(Rigidbody& body);
  static void forgetWorld(Collider& collider);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
