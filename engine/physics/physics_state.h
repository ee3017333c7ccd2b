// What the physics world keeps per rigid body and per collider: the Bullet
// objects and the bookkeeping that mirrors them. Internal to engine/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
struct BodyState;

// Tags in btCollisionObject::getUserIndex() for the objects the world owns;
// the user pointer then points at the BodyState or ColliderState.
inline constexpr int kNativeBody = 0x42590001;
inline constexpr int kNativeCollider = 0x42590002;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct ColliderState {
  uint64_t serial = 0;  // creation order, shared with bodies; sorts trigger reports
  Collider* collider = nullptr;
  const Transform* transform = nullptr;  // the collider's, which never changes

  bool dirty = true;                         // (re)link at the next sync
  bool moved = false;                        // in this sync's list of colliders below a moved transform
  ColliderState* nextOnTransform = nullptr;  // the next collider of the same transform, by serial
  bool linked = false;        // taking part in the world, as a compound child or its own object
  bool trigger = false;       // as linked
  BodyState* body = nullptr;  // owner while linked, null for a static collider
  int childIndex = -1;        // index in the body's compound for a solid, else -1

  std::unique_ptr<btCollisionShape> shape;
  std::vector<btScalar> meshVertices;  // x y z per vertex, scaled; Bullet reads them in place
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  bool isMesh = false;
  float volume = 0;  // m³, spreads the body's mass over its solids

  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers

  // A static trigger's broadphase box (see moving_trigger_box.h): the ground
  // its bounds have covered since the sweep last started, and the box last
  // handed to the broadphase, which the broadphase holds at least.
  btVector3 sweptMin{0, 0, 0}, sweptMax{0, 0, 0};
  btVector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};

  // Pose in the owner body's object frame without scale, center included, and
  // the same relative to the body's center of mass (what Bullet uses).
  Vec3 relPosition{};
  Quat relRotation{};
  btTransform childPose = btTransform::getIdentity();
  Vec3 scale{1, 1, 1};       // object's lossy scale the shape was built with
  uint64_t seenVersion = 0;  // transform version last mirrored
  // The latest scale or parent change of the whole chain when the scale and
  // owner were last checked: while it holds, neither can have changed.
  uint64_t seenScaleOrParent = 0;
  // What the pose on the body was last worked out from (while on a body): the
  // latest local change between the collider's transform and the body's
  // (exclusive) and the center. While these and the above hold, a move of the
  // body leaves the collider as it was on it.
  uint64_t seenBelowBody = 0;
  Vec3 seenCenter{};
};

struct BodyState {
  uint64_t serial = 0;
  Rigidbody* body = nullptr;
  Transform* transform = nullptr;  // the body's, which never changes

  std::unique_ptr<btCompoundShape> compound;  // the solids; swapped, never the body
  std::unique_ptr<btRigidBody> rigid;         // lives as long as the component is attached
  std::vector<ColliderState*> solids;         // compound children, in serial order
  std::vector<ColliderState*> triggers;       // own collision objects that follow the body

  bool inWorld = false;
  bool compoundDirty = false;  // solids changed; rebuilt before the next step
  bool dynamic = false;        // moved by the simulation (not kinematic, mass > 0), as applied
  Vec3 com{};                  // center of mass, as applied
  float appliedDrag = -1;
  float appliedAngularDrag = -1;
  uint64_t seenVersion = 0;  // transform version last mirrored

  // Accumulated for the coming step, cleared after it. `pending` is set by
  // every addition, so a step without any skips them all.
  bool pending = false;
  Vec3 force{};           // N
  Vec3 torque{};          // N m
  Vec3 acceleration{};    // m/s²
  Vec3 angularAccel{};    // rad/s²
  Vec3 impulse{};         // N s
  Vec3 angularImpulse{};  // N m s
  Vec3 deltaV{};          // m/s
  Vec3 deltaW{};          // rad/s
};

// Every body and collider the world knows, each list in serial order.
struct PhysicsRecords {
  uint64_t nextSerial = 1;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;

  BodyState* findBody(uint64_t serial) const;
  ColliderState* findCollider(uint64_t serial) const;
};

// The body or collider behind a Bullet object the world owns, else null.
inline BodyState* bodyOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kNativeBody ? static_cast<BodyState*>(o->getUserPointer()) : nullptr;
}
inline ColliderState* colliderOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kNativeCollider ? static_cast<ColliderState*>(o->getUserPointer())
                                                   : nullptr;
}

// The collider a contact or ray hit on `o` belongs to. A body's collision object
// is its compound of solids: `part` is -1 and `index` the child for a convex
// child; a triangle mesh child reports its own part and triangle instead.
ColliderState* memberOf(const btCollisionObject* o, int part, int index);

}  // namespace engine
