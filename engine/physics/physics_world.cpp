#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Solids take the default filter group. Triggers leave it out of their mask, so
// rays cast with the default filter (ours and Bullet's vehicle raycaster) pass
// through them.
constexpr int kSolidGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kSolidMask = btBroadphaseProxy::AllFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kTriggerMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::DefaultFilter;

constexpr float kPi = 3.14159265358979f;
constexpr float kMinExtent = 1e-4f;  // m; keeps degenerate shapes valid for Bullet
// m: how far beyond its own bounds a moving static trigger's broadphase box may
// reach on each side; one that travels further starts over from where it is.
constexpr float kMaxSweep = 1.0f;

BodyState* bodyOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kNativeBody ? static_cast<BodyState*>(o->getUserPointer()) : nullptr;
}
ColliderState* colliderOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kNativeCollider ? static_cast<ColliderState*>(o->getUserPointer())
                                                   : nullptr;
}

// The collider a contact or ray hit on `o` belongs to. A body's collision object
// is its compound of solids: `part` is -1 and `index` the child for a convex
// child; a triangle mesh child reports its own part and triangle instead.
ColliderState* memberOf(const btCollisionObject* o, int part, int index) {
  if (ColliderState* c = colliderOf(o)) return c;
  BodyState* b = bodyOf(o);
  if (!b || b->solids.empty()) return nullptr;
  if (part < 0 && index >= 0 && index < static_cast<int>(b->solids.size()))
    return b->solids[static_cast<size_t>(index)];
  for (ColliderState* c : b->solids)
    if (c->isMesh) return c;
  return b->solids.size() == 1 ? b->solids.front() : nullptr;
}

// Which pairs reach the narrowphase: nothing within one body; a trigger with
// anything as long as one side moves with a body (a static volume does not
// hear the static road); solids only when one side is dynamic.
struct PairFilter final : btOverlapFilterCallback {
  struct Role {
    bool known = false;
    bool trigger = false;
    bool dynamic = false;
    const BodyState* body = nullptr;
  };
  static Role roleOf(const btCollisionObject* o) {
    if (const BodyState* b = bodyOf(o)) return {true, false, b->dynamic, b};
    if (const ColliderState* c = colliderOf(o)) return {true, c->trigger, false, c->body};
    return {};
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Role a = roleOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Role b = roleOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.known || !b.known) {
      // Objects someone else put in the world keep Bullet's group test.
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
  }
};

// The nearest solid along a ray, with the part of the shape that was hit.
struct NearestSolidRay final : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int part = -1;
  int index = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderState* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (c && c->trigger) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

bool isLive(const Collider& c) {
  return c.enabled() && c.object().activeInHierarchy() && !c.object().destroyed();
}
bool isLive(const Rigidbody& b) { return b.object().activeInHierarchy() && !b.object().destroyed(); }
bool movesDynamically(const Rigidbody& b) { return !b.isKinematic() && b.mass() > 0; }

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

bool contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& min,
              const btVector3& max) {
  for (int k = 0; k < 3; ++k)
    if (min[k] < outerMin[k] || max[k] > outerMax[k]) return false;
  return true;
}

btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }
btTransform offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }

// Pose of the collider's center in the body object's frame, in metres (the
// body's scale applied, as Bullet bodies carry none). Walks local values so a
// child that did not move gives the same numbers every step.
void relativePose(const Collider& c, const SceneObject& bodyObject, Vec3& position, Quat& rotation) {
  Vec3 p = c.center;
  Quat q{};
  for (const Transform* t = &c.transform(); t && t != &bodyObject.transform; t = t->parent()) {
    p = t->localRotation() * scaled(p, t->localScale()) + t->localPosition();
    q = t->localRotation() * q;
  }
  position = scaled(p, bodyObject.transform.lossyScale());
  rotation = q;
}

struct WorldPose {
  Vec3 position;
  Quat rotation;
};

// World pose of the collider's center: Transform::rotation() and
// transformPoint(center) in one walk up, with the same arithmetic in the same
// order (rotations compose from the root down).
WorldPose staticPose(const Collider& c) {
  const Transform& t = c.transform();
  constexpr int kMaxDepth = 32;
  const Transform* chain[kMaxDepth];
  int n = 0;
  Vec3 p = c.center;
  for (const Transform* x = &t; x; x = x->parent()) {
    if (n == kMaxDepth) return {t.transformPoint(c.center), t.rotation()};
    chain[n++] = x;
    p = x->localRotation() * scaled(p, x->localScale()) + x->localPosition();
  }
  Quat q = chain[n - 1]->localRotation();
  for (int i = n - 2; i >= 0; --i) q = q * chain[i]->localRotation();
  return {p, q};
}

bool sameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

// The versions a collider's mirroring depends on, in one walk up its chain:
// `all` is the transform's version(), `belowBody` the latest local change
// below the body's transform (0 for a collider on the body's own object),
// `scaleOrParent` the latest scale or parent change anywhere in the chain.
struct ChainVersions {
  uint64_t all = 0, belowBody = 0, scaleOrParent = 0;
};
ChainVersions chainVersions(const Transform& t, const Transform* bodyTransform) {
  ChainVersions v;
  bool below = true;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (p == bodyTransform) below = false;
    v.all = std::max(v.all, p->localVersion());
    if (below) v.belowBody = std::max(v.belowBody, p->localVersion());
    v.scaleOrParent = std::max(v.scaleOrParent, p->scaleOrParentVersion());
  }
  return v;
}

// Sorts a list in place. The lists sorted every step hold a few entries, for
// which an insertion sort costs far less than std::sort's set-up.
template <class T, class Less>
void sortShort(std::vector<T>& v, Less less) {
  if (v.size() > 16) {
    std::sort(v.begin(), v.end(), less);
    return;
  }
  for (size_t i = 1; i < v.size(); ++i) {
    const T x = v[i];
    size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Builds the collider's shape at its object's scale; false (with a log line)
// when there is nothing valid to build.
bool buildShape(ColliderState& cs) {
  Collider& c = *cs.collider;
  const Vec3 s = absolute(cs.scale);
  cs.isMesh = false;
  cs.shape.reset();
  cs.meshData.reset();
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    const Vec3 half = absolute(scaled(box->size, s)) * 0.5f;
    const btVector3 h(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
                      std::max(half.z, kMinExtent));
    auto shape = std::make_unique<btBoxShape>(h);
    // Face contacts against triangles by clipping, instead of one GJK point per
    // step that tips a box landing flat on a mesh.
    shape->initializePolyhedralFeatures();
    cs.shape = std::move(shape);
    cs.volume = 8 * h.x() * h.y() * h.z();
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    const float r = std::max(std::fabs(sphere->radius) * std::max({s.x, s.y, s.z}), kMinExtent);
    cs.shape = std::make_unique<btSphereShape>(r);
    cs.volume = 4.0f / 3.0f * kPi * r * r * r;
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    const int axis = std::clamp(capsule->direction, 0, 2);
    const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::max(std::fabs(capsule->radius) * across, kMinExtent);
    const float between = std::max(std::fabs(capsule->height) * along - 2 * r,
                                   0.0f);  // Bullet's height: cap centre to cap centre
    if (axis == 0)
      cs.shape = std::make_unique<btCapsuleShapeX>(r, between);
    else if (axis == 1)
      cs.shape = std::make_unique<btCapsuleShape>(r, between);
    else
      cs.shape = std::make_unique<btCapsuleShapeZ>(r, between);
    cs.volume = kPi * r * r * between + 4.0f / 3.0f * kPi * r * r * r;
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    const size_t vertexCount = mesh->vertices.size();
    bool valid = !mesh->indices.empty() && mesh->indices.size() % 3 == 0;
    for (int i : mesh->indices) valid = valid && i >= 0 && static_cast<size_t>(i) < vertexCount;
    if (!valid) {
      Log::warning("MeshCollider on '" + c.object().name +
                   "' has no valid triangles; it is left out of the physics world");
      return false;
    }
    cs.meshVertices.clear();
    cs.meshVertices.reserve(vertexCount * 3);
    for (Vec3 v : mesh->vertices) {
      const Vec3 w = scaled(v, cs.scale);  // signed: a mirrored object mirrors its mesh
      cs.meshVertices.insert(cs.meshVertices.end(), {w.x, w.y, w.z});
    }
    cs.meshIndices = mesh->indices;
    cs.meshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(cs.meshIndices.size() / 3), cs.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertexCount), cs.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.meshData.get(), true, true);
    cs.volume = 0;
    cs.isMesh = true;
  } else {
    Log::warning("Collider on '" + c.object().name + "' has a shape the physics world does not know");
    return false;
  }
  return true;
}

// Linear and angular damping from per-second drag: the velocity decays as
// exp(-drag t), which Bullet's (1 - d)^t gives for d = 1 - exp(-drag).
btScalar dampingOf(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

}  // namespace

// A trigger overlap between two colliders, by serial, low first.
struct OverlapPair {
  uint64_t a = 0, b = 0;
  auto operator<=>(const OverlapPair&) const = default;
};

// What one listener has heard: `listener` is a collider serial, or a body
// serial when `wholeBody`; `other` is the collider it overlaps.
struct Hearing {
  uint64_t listener = 0;
  uint64_t other = 0;
  bool wholeBody = false;
  auto operator<=>(const Hearing&) const = default;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  uint64_t nextSerial = 1;
  std::vector<std::unique_ptr<BodyState>> bodies;         // serial order
  std::vector<std::unique_ptr<ColliderState>> colliders;  // serial order
  std::vector<ColliderState*> linkedColliders;            // those in the world, serial order
  std::vector<std::pair<int, BodyState*>> writeBackOrder;
  bool structureDirty = false;

  // Pose mirroring visits only colliders at or below the transforms their
  // engine reports moved; each collider's transform is watched while it is
  // registered here, and its watcher link leads to the first of its
  // colliders by serial, the others chained behind it.
  Engine* engine = nullptr;                       // of the colliders' scenes
  std::vector<Transform*> movedTransforms, walk;  // kept between steps: no allocation per step
  std::vector<ColliderState*> movedColliders;
  std::vector<const Transform*> bodyTransforms;  // of the registered bodies; rebuilt when bodies come or go
  bool bodyTransformsDirty = false;
  uint64_t gatheredAt = 0;  // Transform::latestVersion() at the last gather

  // Trigger bookkeeping: overlaps found after the last step (less those that
  // left since), what each listener has been told, and reports not yet delivered.
  struct Report {
    Hearing hearing;
    bool enter = false;
  };
  std::vector<OverlapPair> overlaps;
  std::vector<OverlapPair> found;  // this step's, kept to spare an allocation per step
  std::vector<Hearing> heard;
  std::deque<Report> reports;
  bool delivering = false;

  Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getDispatchInfo().m_enableSatConvex = true;  // boxes against triangles clip faces (see buildShape)
    // Bullet refreshes only active objects' bounds each step. Everything else
    // moves through here (syncPoses, place, rebuildCompound), which refreshes
    // the bounds of what it moves, so static pieces cost nothing per step.
    world.setForceUpdateAllAabbs(false);
  }

  template <class T>
  static T* findBySerial(const std::vector<std::unique_ptr<T>>& list, uint64_t serial) {
    auto it = std::lower_bound(list.begin(), list.end(), serial,
                               [](const std::unique_ptr<T>& s, uint64_t v) { return s->serial < v; });
    return it != list.end() && (*it)->serial == serial ? it->get() : nullptr;
  }
  BodyState* findBody(uint64_t serial) const { return findBySerial(bodies, serial); }
  ColliderState* findCollider(uint64_t serial) const { return findBySerial(colliders, serial); }

  void updateAabb(btCollisionObject* o) {
    if (o->getBroadphaseHandle()) world.updateSingleAabb(o);
  }

  // ---- bodies -------------------------------------------------------------

  // Spreads the mass over the solids by volume and sums their inertia about
  // the center of mass (diagonal terms, as Bullet keeps a diagonal tensor).
  static btVector3 inertiaOf(const BodyState& b, float mass) {
    float total = 0;
    for (const ColliderState* c : b.solids)
      if (!c->isMesh) total += c->volume;
    if (total <= 0) return btVector3(1, 1, 1) * (mass / 6);  // a unit cube
    btVector3 sum(0, 0, 0);
    for (const ColliderState* c : b.solids) {
      if (c->isMesh) continue;
      const float m = mass * c->volume / total;
      btVector3 local;
      c->shape->calculateLocalInertia(m, local);
      const btMatrix3x3& r = c->childPose.getBasis();
      const btVector3& d = c->childPose.getOrigin();
      for (int k = 0; k < 3; ++k) {
        btScalar ik = 0;
        for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
        sum[k] += ik + m * (d.length2() - d[k] * d[k]);
      }
    }
    return sum;
  }

  // Mass, inertia, kinematic flag and gravity from the component's settings.
  void applyMass(BodyState& b) {
    const Rigidbody& rb = *b.body;
    btRigidBody& r = *b.rigid;
    const bool wasDynamic = b.dynamic;
    b.dynamic = movesDynamically(rb);
    if (b.dynamic) {
      r.setMassProps(rb.mass(), inertiaOf(b, rb.mass()));
      r.setCollisionFlags(r.getCollisionFlags() &
                          ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
      // Only a body that was kinematic loses the never-sleep state kinematic bodies
      // need; one the vehicle package keeps awake stays so.
      if (!wasDynamic) r.forceActivationState(ACTIVE_TAG);
    } else {
      r.setMassProps(0, btVector3(0, 0, 0));
      r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                          btCollisionObject::CF_KINEMATIC_OBJECT);
      r.forceActivationState(DISABLE_DEACTIVATION);
    }
    r.updateInertiaTensor();
    if (b.dynamic && rb.useGravity()) {
      r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      r.setGravity(world.getGravity());
    } else {
      r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      r.setGravity(btVector3(0, 0, 0));
    }
  }

  void applyDamping(BodyState& b) {
    const Rigidbody& rb = *b.body;
    if (rb.drag == b.appliedDrag && rb.angularDrag == b.appliedAngularDrag) return;
    b.appliedDrag = rb.drag;
    b.appliedAngularDrag = rb.angularDrag;
    b.rigid->setDamping(dampingOf(rb.drag), dampingOf(rb.angularDrag));
  }

  void addToWorld(BodyState& b) {
    world.addRigidBody(b.rigid.get(), kSolidGroup, kSolidMask);
    b.inWorld = true;
  }
  void removeFromWorld(BodyState& b) {
    world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
  }

  void placeTriggers(BodyState& b) {
    const btTransform& pose = b.rigid->getWorldTransform();
    for (ColliderState* c : b.triggers) {
      c->object->setWorldTransform(pose * c->childPose);
      updateAabb(c->object.get());
    }
  }

  // Moves the body to its object's pose. A teleport also resets the pose Bullet
  // derives a kinematic body's velocity from, so the jump carries no speed.
  void place(BodyState& b, bool teleport) {
    const Transform& t = *b.transform;
    const btTransform pose = poseOf(t) * offset(b.com);
    b.rigid->setWorldTransform(pose);
    if (teleport) b.rigid->setInterpolationWorldTransform(pose);
    if (b.dynamic && teleport) b.rigid->activate(true);
    b.seenVersion = t.version();
    updateAabb(b.rigid.get());
    placeTriggers(b);
  }

  void freeze(BodyState& b) {
    btRigidBody& r = *b.rigid;
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.clearForces();
    r.setInterpolationWorldTransform(r.getWorldTransform());
    r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    clearPending(b);
  }

  static void clearPending(BodyState& b) {
    b.force = b.torque = b.acceleration = b.angularAccel = Vec3{};
    b.impulse = b.angularImpulse = b.deltaV = b.deltaW = Vec3{};
    b.pending = false;
  }

  // Puts the solids into a fresh compound and hands it to the same btRigidBody,
  // so anything holding the body (a vehicle) keeps it.
  void rebuildCompound(BodyState& b) {
    auto next = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderState* c = b.solids[i];
      c->childIndex = static_cast<int>(i);
      next->addChildShape(c->childPose, c->shape.get());
    }
    btRigidBody& r = *b.rigid;
    r.setCollisionShape(next.get());
    if (b.inWorld && r.getBroadphaseHandle()) {
      // Cached pair algorithms know the old compound's children.
      world.getPairCache()->cleanProxyFromPairs(r.getBroadphaseHandle(), &dispatcher);
      updateAabb(&r);
    }
    b.compound = std::move(next);
    if (!b.solids.empty()) {
      r.setFriction(b.solids.front()->collider->friction);
      r.setRestitution(b.solids.front()->collider->restitution);
    }
    applyMass(b);
    b.compoundDirty = false;
  }

  void markSubtreeDirty(const SceneObject& root, bool meshesOnly) {
    for (Collider* c : root.getComponentsInChildren<Collider>(true)) {
      ColliderState* cs = stateOf(*c);
      if (!cs || (meshesOnly && !dynamic_cast<MeshCollider*>(c))) continue;
      cs->dirty = true;
      structureDirty = true;
    }
  }

  void addBody(Rigidbody& rb) {
    if (stateOf(rb)) return;
    auto owned = std::make_unique<BodyState>();
    BodyState& b = *owned;
    b.serial = nextSerial++;
    b.body = &rb;
    b.transform = &rb.transform();
    b.com = rb.centerOfMass();
    b.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserIndex(kNativeBody);
    b.rigid->setUserPointer(&b);
    applyMass(b);
    applyDamping(b);
    place(b, true);
    stateOf(rb) = &b;
    bodies.push_back(std::move(owned));
    bodyTransformsDirty = true;
    if (isLive(rb)) addToWorld(b);
    // Colliders below may belong to this body from now on.
    markSubtreeDirty(rb.object(), false);
  }

  void removeBody(Rigidbody& rb) {
    BodyState* b = stateOf(rb);
    if (!b) return;
    stateOf(rb) = nullptr;
    if (b->inWorld) removeFromWorld(*b);
    std::vector<ColliderState*> members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* c : members) {
      unlink(*c, false);  // the compound goes with the body
      c->dirty = true;    // to the next body up, or static
      structureDirty = true;
    }
    forget(b->serial);
    std::erase_if(bodies, [b](const auto& s) { return s.get() == b; });
    bodyTransformsDirty = true;
  }

  void bodyChanged(Rigidbody& rb) {
    BodyState* b = stateOf(rb);
    if (!b) return;
    btRigidBody& r = *b->rigid;
    if (movesDynamically(rb) != b->dynamic) {
      // The pair filter reads the dynamic flag: pairs are found again from scratch.
      const bool wasIn = b->inWorld;
      if (wasIn) removeFromWorld(*b);
      applyMass(*b);
      freeze(*b);  // a body turned kinematic stays where it is
      if (wasIn) addToWorld(*b);
      markSubtreeDirty(rb.object(), true);  // meshes only ride on kinematic bodies
    } else {
      applyMass(*b);
    }
    if (rb.centerOfMass() != b->com) {
      const btTransform objectPose = r.getWorldTransform() * offset(-b->com);
      b->com = rb.centerOfMass();
      for (ColliderState* c : b->solids) c->childPose.setOrigin(toBt(c->relPosition - b->com));
      for (ColliderState* c : b->triggers) c->childPose.setOrigin(toBt(c->relPosition - b->com));
      const btTransform pose = objectPose * offset(b->com);
      r.setWorldTransform(pose);
      r.setInterpolationWorldTransform(pose);
      rebuildCompound(*b);
      placeTriggers(*b);
    }
    const bool want = isLive(rb);
    if (want && !b->inWorld) {
      place(*b, true);
      freeze(*b);  // a body switched back on starts at rest
      addToWorld(*b);
    } else if (!want && b->inWorld) {
      removeFromWorld(*b);
    }
  }

  // ---- colliders ----------------------------------------------------------

  BodyState* ownerOf(const Collider& c) const {
    for (const SceneObject* o = &c.object(); o; o = o->parentObject()) {
      if (Rigidbody* rb = o->getComponent<Rigidbody>())
        if (BodyState* b = stateOf(*rb)) return b;
    }
    return nullptr;
  }

  std::unique_ptr<btCollisionObject> makeObject(ColliderState& cs, int flags, int activation,
                                                const btTransform& pose) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(cs.shape.get());
    o->setCollisionFlags(flags);
    o->forceActivationState(activation);
    o->setUserIndex(kNativeCollider);
    o->setUserPointer(&cs);
    o->setFriction(cs.collider->friction);
    o->setRestitution(cs.collider->restitution);
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    return o;
  }

  static void insertBySerial(std::vector<ColliderState*>& list, ColliderState* c) {
    list.insert(
        std::upper_bound(list.begin(), list.end(), c, [](auto* x, auto* y) { return x->serial < y->serial; }),
        c);
  }

  // Joins the world: as a solid of its body's compound, as a trigger object
  // that follows its body, or as a static object. False when left out.
  bool link(ColliderState& cs) {
    Collider& c = *cs.collider;
    BodyState* body = ownerOf(c);
    if (body && body->dynamic && dynamic_cast<MeshCollider*>(&c)) {
      Log::warning("MeshCollider on '" + c.object().name +
                   "' is left out: triangle meshes cannot move with a dynamic body");
      return false;
    }
    cs.scale = c.transform().lossyScale();
    if (!buildShape(cs)) return false;
    cs.trigger = c.isTrigger;
    const ChainVersions versions = chainVersions(c.transform(), body ? body->transform : nullptr);
    cs.seenVersion = versions.all;
    cs.seenScaleOrParent = versions.scaleOrParent;
    cs.body = body;
    cs.keepsExtent = false;
    if (body) {
      relativePose(c, body->body->object(), cs.relPosition, cs.relRotation);
      rememberPoseSource(cs, versions);
      cs.childPose = btTransform(toBt(cs.relRotation), toBt(cs.relPosition - body->com));
      if (cs.trigger) {
        cs.object =
            makeObject(cs, btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                       DISABLE_DEACTIVATION, body->rigid->getWorldTransform() * cs.childPose);
        world.addCollisionObject(cs.object.get(), kTriggerGroup, kTriggerMask);
        insertBySerial(body->triggers, &cs);
      } else {
        insertBySerial(body->solids, &cs);
        body->compoundDirty = true;
      }
    } else if (cs.trigger) {
      // Always active, so a body asleep inside the volume is still seen there.
      cs.object =
          makeObject(cs, btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                     DISABLE_DEACTIVATION, firstStaticPose(cs));
      world.addCollisionObject(cs.object.get(), kTriggerGroup, kTriggerMask);
      cs.keepsExtent = boundedByExtent(*cs.shape);
      if (cs.keepsExtent) keepExtent(cs);
      staticTriggerBounds(cs, cs.sweptMin, cs.sweptMax);
    } else {
      cs.object = makeObject(cs, btCollisionObject::CF_STATIC_OBJECT, ISLAND_SLEEPING, firstStaticPose(cs));
      world.addCollisionObject(cs.object.get(), kSolidGroup, kSolidMask);
    }
    cs.linked = true;
    insertBySerial(linkedColliders, &cs);
    return true;
  }

  static btTransform firstStaticPose(ColliderState& cs) {
    const WorldPose pose = staticPose(*cs.collider);
    cs.staticRotation = pose.rotation;
    return btTransform(toBt(pose.rotation), toBt(pose.position));
  }

  // Moves a static collider's object to its world pose; true when it turned.
  // Its basis was built from `staticRotation` and is built again only when the
  // rotation changed to the bit: a piece that slides or bobs keeps it, and the
  // same rotation would give the same matrix.
  static bool placeStatic(ColliderState& cs) {
    const WorldPose pose = staticPose(*cs.collider);
    btTransform next = cs.object->getWorldTransform();
    const bool turned = !sameBits(pose.rotation, cs.staticRotation);
    if (turned) {
      next.setRotation(toBt(pose.rotation));
      cs.staticRotation = pose.rotation;
    }
    next.setOrigin(toBt(pose.position));
    cs.object->setWorldTransform(next);
    return turned;
  }

  // Leaves the world without any report. The owner's compound is rebuilt at
  // once unless the owner is going away itself.
  void unlink(ColliderState& cs, bool rebuildOwner = true) {
    if (!cs.linked) return;
    if (cs.object) {
      if (cs.object->getBroadphaseHandle()) world.removeCollisionObject(cs.object.get());
      cs.object.reset();
    }
    if (BodyState* b = cs.body) {
      if (cs.trigger) {
        std::erase(b->triggers, &cs);
      } else {
        std::erase(b->solids, &cs);
        if (rebuildOwner) rebuildCompound(*b);
      }
    }
    cs.body = nullptr;
    cs.childIndex = -1;
    cs.linked = false;
    std::erase(linkedColliders, &cs);
    cs.shape.reset();
    cs.meshData.reset();
  }

  void addCollider(Collider& c) {
    if (stateOf(c)) return;
    auto owned = std::make_unique<ColliderState>();
    owned->serial = nextSerial++;
    owned->collider = &c;
    owned->transform = &c.transform();
    stateOf(c) = owned.get();
    colliders.push_back(std::move(owned));
    structureDirty = true;
    if (!engine) engine = &c.object().scene().engine();
    c.transform().watch();
    chainOn(c.transform(), *stateOf(c));
  }

  static ColliderState* firstOn(const Transform& t) { return static_cast<ColliderState*>(t.watcherLink()); }

  // Adds the newest collider at the end of its transform's chain.
  static void chainOn(Transform& t, ColliderState& cs) {
    ColliderState* last = firstOn(t);
    if (!last) {
      t.setWatcherLink(&cs);
      return;
    }
    while (last->nextOnTransform) last = last->nextOnTransform;
    last->nextOnTransform = &cs;
  }

  static void unchainFrom(Transform& t, ColliderState& cs) {
    if (firstOn(t) == &cs) {
      t.setWatcherLink(cs.nextOnTransform);
    } else {
      for (ColliderState* p = firstOn(t); p; p = p->nextOnTransform)
        if (p->nextOnTransform == &cs) {
          p->nextOnTransform = cs.nextOnTransform;
          break;
        }
    }
    cs.nextOnTransform = nullptr;
  }

  void removeCollider(Collider& c) {
    ColliderState* cs = stateOf(c);
    if (!cs) return;
    stateOf(c) = nullptr;
    unlink(*cs);
    forget(cs->serial);
    c.transform().unwatch();
    unchainFrom(c.transform(), *cs);
    std::erase_if(colliders, [cs](const auto& s) { return s.get() == cs; });
  }

  void colliderChanged(Collider& c) {
    ColliderState* cs = stateOf(c);
    if (!cs) return;
    if (!isLive(c)) {
      cs->dirty = false;
      if (cs->linked) {
        unlink(*cs);
        dropOverlapsOf(cs->serial);  // the other sides hear it leave
      }
      return;
    }
    cs->dirty = true;
    structureDirty = true;
  }

  // ---- per step -----------------------------------------------------------

  // Links colliders that joined, changed or lost their body.
  void syncStructure() {
    if (structureDirty) {
      structureDirty = false;
      for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderState& cs = *colliders[i];
        if (!cs.dirty) continue;
        cs.dirty = false;
        unlink(cs);
        if (isLive(*cs.collider)) link(cs);
      }
    }
    for (auto& b : bodies)
      if (b->compoundDirty) rebuildCompound(*b);
  }

  // Mirrors transforms into the world: static colliders and kinematic bodies
  // follow theirs, a dynamic body whose transform was set is teleported,
  // colliders that moved on their body update its compound, and colliders that
  // were scaled or changed body are linked again.
  void syncPoses() {
    // Only linked colliders are visited, in serial order. Relinking one takes it
    // out of the list and puts it back at the same place unless it is left out.
    if (engine) {
      gatherMoved();
      for (ColliderState* cs : movedColliders) {
        cs->moved = false;
        if (cs->linked) mirror(*cs);
      }
    } else {
      for (size_t i = 0; i < linkedColliders.size(); ++i)
        if (!mirror(*linkedColliders[i])) --i;  // the next one moved into this slot
    }
    for (auto& b : bodies) {
      if (b->compoundDirty) rebuildCompound(*b);
      if (!b->inWorld) continue;
      if (b->transform->version() != b->seenVersion)
        place(*b, b->dynamic);
      else
        placeTriggers(*b);
    }
  }

  // The colliders at or below the transforms moved since the last sync, in
  // serial order: the only ones whose transform version can have changed.
  void gatherMoved() {
    movedColliders.clear();
    engine->takeMovedTransforms(movedTransforms);
    if (movedTransforms.empty()) return;
    if (bodyTransformsDirty) {
      bodyTransformsDirty = false;
      bodyTransforms.clear();
      for (auto& b : bodies) bodyTransforms.push_back(b->transform);
    }
    // A body's transform that only moved (a write-back, mostly) leaves the
    // colliders below it where they were on their bodies: below it, every
    // collider belongs to it or to a body further down. What changed in
    // between was queued itself. A scale or parent change of its own since
    // the last gather reaches everything below.
    const uint64_t since = gatheredAt;
    gatheredAt = Transform::latestVersion();
    for (Transform* t : movedTransforms) {
      const bool onlyMovedBody =
          t->scaleOrParentVersion() <= since &&
          std::find(bodyTransforms.begin(), bodyTransforms.end(), t) != bodyTransforms.end();
      if (onlyMovedBody)
        collectAt(*t);
      else
        walk.push_back(t);
    }
    while (!walk.empty()) {
      Transform* t = walk.back();
      walk.pop_back();
      collectAt(*t);
      for (Transform* c : t->children())
        if (c->watchedBelow()) walk.push_back(c);
    }
    sortShort(movedColliders,
              [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
  }

  // Adds the colliders on `t` to this sync's moved ones.
  void collectAt(const Transform& t) {
    for (ColliderState* cs = firstOn(t); cs; cs = cs->nextOnTransform)
      if (!cs->moved) {
        cs->moved = true;
        movedColliders.push_back(cs);
      }
  }

  // Mirrors one linked collider's transform if its version changed; false
  // when relinking left it out of the world.
  bool mirror(ColliderState& cs) {
    const Transform& t = *cs.transform;
    const ChainVersions v = chainVersions(t, cs.body ? cs.body->transform : nullptr);
    if (v.all == cs.seenVersion) return true;
    cs.seenVersion = v.all;
    // Scale and owner change only with a scale or parent change in the chain
    // (bodies added or removed relink by themselves).
    const bool sameScaleAndOwner = v.scaleOrParent == cs.seenScaleOrParent;
    // Only the body or what is above it moved (its own write-back, mostly): the
    // pose on the body is what it was.
    if (cs.body && sameScaleAndOwner && v.belowBody == cs.seenBelowBody &&
        cs.collider->center == cs.seenCenter)
      return true;
    if (!sameScaleAndOwner) {
      // A collider moved under another body (or out from under one) changes hands here.
      if (t.lossyScale() != cs.scale || ownerOf(*cs.collider) != cs.body) {
        unlink(cs);
        return link(cs);
      }
      cs.seenScaleOrParent = v.scaleOrParent;
    }
    if (BodyState* b = cs.body) {
      Vec3 p;
      Quat q;
      relativePose(*cs.collider, b->body->object(), p, q);
      rememberPoseSource(cs, v);
      if (p == cs.relPosition && q == cs.relRotation) return true;
      cs.relPosition = p;
      cs.relRotation = q;
      cs.childPose = btTransform(toBt(q), toBt(p - b->com));
      if (!cs.trigger && !b->compoundDirty && cs.childIndex >= 0) {
        b->compound->updateChildTransform(cs.childIndex, cs.childPose);
        updateAabb(b->rigid.get());  // a body asleep is not refreshed by the step
      }
    } else {
      const bool turned = placeStatic(cs);
      // A trigger is always active, and the step refreshes an active object's
      // bounds before it looks for overlaps; rays pass triggers by. Only a
      // sleeping static piece needs its bounds moved here.
      if (cs.trigger) {
        if (turned && cs.keepsExtent) keepExtent(cs);
        coverSweep(cs);
      } else if (!cs.object->isActive()) {
        updateAabb(cs.object.get());
      }
    }
    return true;
  }

  // The bounds Bullet's step gives an object: its shape's, widened by the
  // contact breaking threshold.
  static void boundsOf(const btCollisionObject& o, btVector3& min, btVector3& max) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    widenByThreshold(min, max);
  }
  static void widenByThreshold(btVector3& min, btVector3& max) {
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    min -= threshold;
    max += threshold;
  }

  // Bullet bounds its boxes, spheres and capsules by their origin plus or
  // minus an extent set by the basis alone; a static trigger of one of them
  // keeps that extent while its basis holds, sparing the shape's call and
  // the basis' products on every move.
  static bool boundedByExtent(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
  }
  static void keepExtent(ColliderState& cs) {
    btVector3 min, max;
    cs.shape->getAabb(btTransform(cs.object->getWorldTransform().getBasis(), btVector3(0, 0, 0)), min, max);
    cs.extent = max;  // about a zero origin the upper bound is the extent itself
  }
  // What boundsOf gives a static trigger, the same to the bit.
  static void staticTriggerBounds(const ColliderState& cs, btVector3& min, btVector3& max) {
    if (!cs.keepsExtent) {
      boundsOf(*cs.object, min, max);
      return;
    }
    const btVector3& origin = cs.object->getWorldTransform().getOrigin();
    min = origin - cs.extent;
    max = origin + cs.extent;
    widenByThreshold(min, max);
  }

  // A static trigger that moved and left its broadphase box gets a box over
  // all the ground it has covered, as long as that stays within kMaxSweep of
  // its bounds. The box only ever holds its true bounds, so the pairs Bullet
  // tests include all those it would have tested, and contacts (which come from
  // the shapes alone) are the same.
  void coverSweep(ColliderState& cs) {
    auto* proxy = static_cast<btDbvtProxy*>(cs.object->getBroadphaseHandle());
    if (!proxy) return;
    btVector3 min, max;
    staticTriggerBounds(cs, min, max);
    cs.sweptMin.setMin(min);
    cs.sweptMax.setMax(max);
    if (proxy->leaf->volume.Contain(btDbvtVolume::FromMM(min, max))) return;
    const btVector3 reach(kMaxSweep, kMaxSweep, kMaxSweep);
    if (!contains(min - reach, max + reach, cs.sweptMin, cs.sweptMax)) {
      // Too far: the step's refresh places it as it is, and the sweep starts there.
      cs.sweptMin = min;
      cs.sweptMax = max;
      return;
    }
    broadphase.setAabb(proxy, cs.sweptMin, cs.sweptMax, &dispatcher);
  }

  static void rememberPoseSource(ColliderState& cs, const ChainVersions& v) {
    cs.seenBelowBody = v.belowBody;
    cs.seenScaleOrParent = v.scaleOrParent;
    cs.seenCenter = cs.collider->center;
  }

  void applyPending(BodyState& b, float dt) {
    if (!b.pending) return;
    if (!b.dynamic || !b.inWorld) {
      clearPending(b);
      return;
    }
    const Vec3 zero{};
    if (b.force == zero && b.torque == zero && b.acceleration == zero && b.angularAccel == zero &&
        b.impulse == zero && b.angularImpulse == zero && b.deltaV == zero && b.deltaW == zero) {
      b.pending = false;
      return;
    }
    btRigidBody& r = *b.rigid;
    wake(r);
    r.setLinearVelocity(r.getLinearVelocity() + toBt(b.deltaV + b.acceleration * dt) +
                        toBt(b.impulse) * r.getInvMass());
    r.setAngularVelocity(r.getAngularVelocity() + toBt(b.deltaW + b.angularAccel * dt) +
                         r.getInvInertiaTensorWorld() * toBt(b.angularImpulse));
    r.applyCentralForce(toBt(b.force));
    r.applyTorque(toBt(b.torque));
    clearPending(b);
  }

  // What btCollisionObject::activate(true) does, without the call into Bullet
  // when it would change nothing: the body is awake, or kept in its state,
  // and counts no time at rest (a vehicle's body, every step it is driven).
  static void wake(btRigidBody& r) {
    const int state = r.getActivationState();
    const bool stateKept =
        state == ACTIVE_TAG || state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION;
    if (!stateKept || std::bit_cast<uint32_t>(r.getDeactivationTime()) != 0) r.activate(true);
  }

  // Dynamic bodies write their pose to their objects, parents before children.
  void writeBack() {
    auto& moving = writeBackOrder;  // kept between steps: no allocation per step
    moving.clear();
    for (auto& b : bodies)
      if (b->inWorld && b->dynamic) moving.emplace_back(depthOf(*b->transform), b.get());
    // By depth, serial order within one depth: an insertion sort, as there are
    // few bodies and they are mostly in order already.
    for (size_t i = 1; i < moving.size(); ++i)
      for (size_t j = i; j > 0 && moving[j - 1].first > moving[j].first; --j)
        std::swap(moving[j - 1], moving[j]);
    for (auto& [depth, b] : moving) {
      // The object's pose is the body's moved back by its centre of mass: the
      // origin as the product with offset(-com) gives it, the rotation the
      // body's own (the product's basis times identity is the same matrix).
      const btTransform& body = b->rigid->getWorldTransform();
      btQuaternion rotation;
      body.getBasis().getRotation(rotation);
      b->transform->setPositionAndRotation(fromBt(body(toBt(-b->com))), fromBt(rotation));
    }
    for (auto& [depth, b] : moving) b->seenVersion = b->transform->version();
  }

  // ---- triggers -----------------------------------------------------------

  // Trigger overlaps from the narrowphase: contact points at or below zero
  // distance between a trigger and anything it may hear. The manifolds are
  // emptied once read: a persistent point is only re-measured along its old
  // normal, so one kept from the entry would outlive the overlap. Triggers
  // never reach the solver, so only this step's points count.
  void findOverlaps(std::vector<OverlapPair>& found) {
    found.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      const ColliderState* t0 = colliderOf(o0);
      const ColliderState* t1 = colliderOf(o1);
      if (!(t0 && t0->trigger) && !(t1 && t1->trigger)) continue;
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& p = m->getContactPoint(j);
        if (p.getDistance() > 0) continue;
        const ColliderState* a = memberOf(o0, p.m_partId0, p.m_index0);
        const ColliderState* b = memberOf(o1, p.m_partId1, p.m_index1);
        if (!a || !b || a == b) continue;
        found.push_back({std::min(a->serial, b->serial), std::max(a->serial, b->serial)});
      }
      m->clearManifold();
    }
    sortShort(found, std::less<OverlapPair>{});
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }

  // Who hears what for a set of overlaps: a collider's own object when it holds
  // no body, and the owner body's object once per other collider.
  std::vector<Hearing> hearingsOf(const std::vector<OverlapPair>& pairs) const {
    std::vector<Hearing> out;
    auto hear = [&out](const ColliderState& x, const ColliderState& y) {
      if (!x.body || &x.body->body->object() != &x.collider->object())
        out.push_back({x.serial, y.serial, false});
      if (x.body) out.push_back({x.body->serial, y.serial, true});
    };
    for (const OverlapPair& p : pairs) {
      const ColliderState* a = findCollider(p.a);
      const ColliderState* b = findCollider(p.b);
      if (!a || !b) continue;
      hear(*a, *b);
      hear(*b, *a);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  // Moves to a new overlap set: queues exits, then enters, each in serial
  // order, and delivers them.
  void setOverlaps(std::vector<OverlapPair> next) {
    if (next == overlaps) return;
    std::vector<Hearing> nextHeard = hearingsOf(next);
    std::vector<Hearing> gone, began;
    std::set_difference(heard.begin(), heard.end(), nextHeard.begin(), nextHeard.end(),
                        std::back_inserter(gone));
    std::set_difference(nextHeard.begin(), nextHeard.end(), heard.begin(), heard.end(),
                        std::back_inserter(began));
    overlaps = std::move(next);
    heard = std::move(nextHeard);
    for (const Hearing& h : gone) reports.push_back({h, false});
    for (const Hearing& h : began) reports.push_back({h, true});
    deliver();
  }

  void dropOverlapsOf(uint64_t serial) {
    std::vector<OverlapPair> next = overlaps;
    std::erase_if(next, [serial](const OverlapPair& p) { return p.a == serial || p.b == serial; });
    if (next.size() != overlaps.size()) setOverlaps(std::move(next));
  }

  // Silently drops everything about a collider or body that is going away.
  void forget(uint64_t serial) {
    std::erase_if(overlaps, [serial](const OverlapPair& p) { return p.a == serial || p.b == serial; });
    std::erase_if(heard, [serial](const Hearing& h) { return h.listener == serial || h.other == serial; });
    std::erase_if(reports, [serial](const Report& r) {
      return r.hearing.listener == serial || r.hearing.other == serial;
    });
  }

  SceneObject* listenerOf(const Hearing& h) const {
    if (h.wholeBody) {
      const BodyState* b = findBody(h.listener);
      return b ? &b->body->object() : nullptr;
    }
    const ColliderState* c = findCollider(h.listener);
    return c ? &c->collider->object() : nullptr;
  }

  // Calls the behaviours. A handler may switch objects off, destroy them or
  // change bodies: what that causes is queued behind and delivered by this
  // same loop, and every report looks its parties up again by serial.
  void deliver() {
    if (delivering) return;
    delivering = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{delivering};
    while (!reports.empty()) {
      const Report r = reports.front();
      reports.pop_front();
      SceneObject* listener = listenerOf(r.hearing);
      if (!listener) continue;
      std::vector<Behaviour*> hearers;
      for (const auto& comp : listener->components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) hearers.push_back(b);
      for (Behaviour* b : hearers) {
        const ColliderState* other = findCollider(r.hearing.other);
        if (!other || listenerOf(r.hearing) != listener) break;
        if (!b->isActiveAndEnabled()) continue;
        if (r.enter)
          b->onTriggerEnter(*other->collider);
        else
          b->onTriggerExit(*other->collider);
      }
    }
  }

  // ---- teardown -----------------------------------------------------------

  void removeScene(const Scene& scene) {
    std::vector<Rigidbody*> goneBodies;
    for (auto& b : bodies)
      if (&b->body->object().scene() == &scene) goneBodies.push_back(b->body);
    for (Rigidbody* rb : goneBodies) removeBody(*rb);
    std::vector<Collider*> goneColliders;
    for (auto& c : colliders)
      if (&c->collider->object().scene() == &scene) goneColliders.push_back(c->collider);
    for (Collider* c : goneColliders) removeCollider(*c);
  }

  void shutdown() {
    for (auto& c : colliders) {
      if (c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
      c->object.reset();
      c->collider->transform().setWatcherLink(nullptr);
      stateOf(*c->collider) = nullptr;
      forgetWorld(*c->collider);
    }
    for (auto& b : bodies) {
      if (b->inWorld) removeFromWorld(*b);
      stateOf(*b->body) = nullptr;
      forgetWorld(*b->body);
    }
    linkedColliders.clear();
    colliders.clear();
    bodies.clear();
  }
};

BodyState*& PhysicsWorld::stateOf(Rigidbody& body) { return body.state_; }
ColliderState*& PhysicsWorld::stateOf(Collider& collider) { return collider.state_; }
void PhysicsWorld::forgetWorld(Rigidbody& body) { body.world_ = nullptr; }
void PhysicsWorld::forgetWorld(Collider& collider) { collider.world_ = nullptr; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() { impl_->shutdown(); }

PhysicsWorld& PhysicsWorld::get() { return of(Engine::current()); }

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  if (PhysicsWorld* w = engine.system<PhysicsWorld>()) return *w;
  return engine.addSystem<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
  // Bullet's own pass skips sleeping bodies; every body that takes gravity gets it and wakes.
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->bodies) {
    if (!b->dynamic || !b->body->useGravity()) continue;
    b->rigid->setGravity(toBt(g));
    b->rigid->activate(true);
  }
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  const Vec3 dir = direction.normalized();
  if (dir.lengthSquared() == 0 || !(maxDistance > 0)) return std::nullopt;
  impl_->syncStructure();
  impl_->syncPoses();
  const float reach = std::min(maxDistance, 1e6f);  // "infinite" rays stay finite for Bullet
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * reach);
  NearestSolidRay ray(from, to);
  ray.m_collisionFilterGroup = kSolidGroup;
  ray.m_collisionFilterMask = kSolidMask;
  impl_->world.rayTest(from, to, ray);
  if (!ray.hasHit()) return std::nullopt;
  RaycastHit hit;
  hit.point = fromBt(ray.m_hitPointWorld);
  hit.normal = fromBt(ray.m_hitNormalWorld).normalized();
  hit.distance = ray.m_closestHitFraction * reach;
  if (const ColliderState* c = memberOf(ray.m_collisionObject, ray.part, ray.index))
    hit.collider = c->collider;
  return hit;
}

btDiscreteDynamicsWorld* PhysicsWorld::native() const { return &impl_->world; }

void PhysicsWorld::fixedStep(float dt) {
  Impl& w = *impl_;
  w.syncStructure();
  w.syncPoses();
  for (auto& b : w.bodies) {
    // Bullet damps only the bodies it moves, dynamic ones in the world; one
    // that becomes so gets its drag here before its first step.
    if (b->dynamic && b->inWorld) w.applyDamping(*b);
    w.applyPending(*b, dt);
  }
  w.world.stepSimulation(dt, 0);  // exactly one step of dt
  w.writeBack();
  w.findOverlaps(w.found);
  if (w.found != w.overlaps) w.setOverlaps(w.found);
}

void PhysicsWorld::sceneUnloading(Scene& scene) { impl_->removeScene(scene); }

void PhysicsWorld::addBody(Rigidbody& body) { impl_->addBody(body); }
void PhysicsWorld::removeBody(Rigidbody& body) { impl_->removeBody(body); }
void PhysicsWorld::bodyChanged(Rigidbody& body) { impl_->bodyChanged(body); }

void PhysicsWorld::bodyMoved(Rigidbody& body) {
  if (BodyState* b = stateOf(body)) impl_->place(*b, true);
}

void PhysicsWorld::addCollider(Collider& collider) { impl_->addCollider(collider); }
void PhysicsWorld::removeCollider(Collider& collider) { impl_->removeCollider(collider); }
void PhysicsWorld::colliderChanged(Collider& collider) { impl_->colliderChanged(collider); }

}  // namespace engine
