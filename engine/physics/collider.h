// Collision shapes. A collider belongs to the nearest rigid body at or above
// its object; without one it is static. Any collider may be a trigger, which
// reports overlaps and never pushes.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderState;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{};          // local offset of the shape, m
  float friction = 0.6f;  // a body's solids share the values of its first one
  float restitution = 0;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  // Rebuilds the shape after its fields changed in a live scene; takes effect
  // before the next step or ray.
  void rebuild();

 protected:
  Collider() = default;
  void attached() override;
  void detached() override;
  void activeChanged(bool active) override;

 private:
  friend class PhysicsWorld;
  bool enabled_ = true;
  PhysicsWorld* world_ = nullptr;
  ColliderState* state_ = nullptr;  // owned by the world
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // full extents, m
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  float height = 2;     // m, end to end including the caps
  int direction = 1;    // axis: 0 x, 1 y, 2 z
};

// Static triangle mesh (roads, ramps); may ride on a kinematic body, and is left
// out (with a log line) on a dynamic one.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;  // local, m
  std::vector<int> indices;    // three per triangle
};

}  // namespace engine
