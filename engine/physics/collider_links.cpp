// Colliders joining and leaving the world: as a solid of their body's
// compound, as a trigger object that follows their body, or as a static object.
#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_pose.h"
#include "engine/physics/collider_shapes.h"
#include "engine/physics/moving_trigger_box.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// The object only points at the shape and at cs, so both must outlive it and cs must keep its
// address.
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

// Keeps the list in serial order whatever the order of linking: with 1 and 4 listed, 3 goes
// between them. A relinked collider so regains its old place.
void insertBySerial(std::vector<ColliderState*>& list, ColliderState* c) {
  list.insert(
      std::upper_bound(list.begin(), list.end(), c, [](auto* x, auto* y) { return x->serial < y->serial; }),
      c);
}

}  // namespace

bool isLive(const Collider& c) {
  return c.enabled() && c.object().activeInHierarchy() && !c.object().destroyed();
}

// Climbs from the collider's own object to the root. A Rigidbody that has no state here is passed
// over, and the search goes on above it.
BodyState* PhysicsWorld::Impl::ownerOf(const Collider& c) const {
  for (const SceneObject* o = &c.object(); o; o = o->parentObject()) {
    if (Rigidbody* rb = o->getComponent<Rigidbody>())
      if (BodyState* b = stateOf(*rb)) return b;
  }
  return nullptr;
}

// Joins the world; false when left out.
bool PhysicsWorld::Impl::link(ColliderState& cs) {
  Collider& c = *cs.collider;
  BodyState* body = ownerOf(c);
  if (body && body->dynamic && dynamic_cast<MeshCollider*>(&c)) {
    Log::warning("MeshCollider on '" + c.object().name +
                 "' is left out: triangle meshes cannot move with a dynamic body");
    // The collider stays unlinked and its dirty flag is already cleared, so neither syncStructure
    // nor syncPoses tries it again until something marks it dirty.
    return false;
  }
  // Set before buildShape, which sizes the shape from it.
  cs.scale = c.transform().lossyScale();
  if (!buildShape(cs, body != nullptr)) return false;
  cs.trigger = c.isTrigger;
  // With the versions noted at link time, mirror returns early until something in the chain
  // changes.
  const ChainVersions versions = chainVersions(c.transform(), body ? body->transform : nullptr);
  cs.seenVersion = versions.all;
  cs.seenScaleOrParent = versions.scaleOrParent;
  cs.body = body;
  if (body) {
    relativePose(c, body->body->object(), cs.relPosition, cs.relRotation);
    rememberPoseSource(cs, versions);
    // Bullet places a body by its centre of mass, so the child is measured from com: a relPosition
    // of (0, 1, 0) with com at (0, 0.25, 0) gives (0, 0.75, 0).
    cs.childPose = btTransform(toBt(cs.relRotation), toBt(cs.relPosition - body->com));
    if (cs.trigger) {
      cs.object =
          makeObject(cs, btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                     DISABLE_DEACTIVATION, body->rigid->getWorldTransform() * cs.childPose);
      world.addCollisionObject(cs.object.get(), kTriggerGroup, kTriggerMask);
      insertBySerial(body->triggers, &cs);
    } else {
      // A solid gets no collision object of its own, so cs.object stays null. It becomes a child
      // of the body's compound at the next rebuild.
      insertBySerial(body->solids, &cs);
      body->compoundDirty = true;
    }
  } else if (cs.trigger) {
    // Always active, so a body asleep inside the volume is still seen there.
    cs.object =
        makeObject(cs, btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                   DISABLE_DEACTIVATION, staticPose(c));
    world.addCollisionObject(cs.object.get(), kTriggerGroup, kTriggerMask);
    startSweep(cs);
  } else {
    // Starts asleep; mirror counts on this and updates the bounds of an inactive static itself
    // when it moves.
    cs.object = makeObject(cs, btCollisionObject::CF_STATIC_OBJECT, ISLAND_SLEEPING, staticPose(c));
    world.addCollisionObject(cs.object.get(), kSolidGroup, kSolidMask);
  }
  cs.linked = true;
  return true;
}

// Leaves the world without any report. The owner's compound is rebuilt at
// once unless the owner is going away itself.
void PhysicsWorld::Impl::unlink(ColliderState& cs, bool rebuildOwner) {
  if (!cs.linked) return;
  if (cs.object) {
    // The world keeps a raw pointer, so the object is taken out before it is destroyed.
    if (cs.object->getBroadphaseHandle()) world.removeCollisionObject(cs.object.get());
    cs.object.reset();
  }
  if (BodyState* b = cs.body) {
    if (cs.trigger) {
      std::erase(b->triggers, &cs);
    } else {
      std::erase(b->solids, &cs);
      // The compound refers to this shape, so it is rebuilt without it before the shape is freed
      // below.
      if (rebuildOwner) rebuildCompound(*b);
    }
  }
  cs.body = nullptr;
  cs.childIndex = -1;
  cs.linked = false;
  // The shape goes before the mesh data, since a triangle shape reads its vertices from there
  // without owning them.
  cs.shape.reset();
  cs.meshData.reset();
}

void PhysicsWorld::Impl::markSubtreeDirty(const SceneObject& root, bool meshesOnly) {
  for (Collider* c : root.getComponentsInChildren<Collider>(true)) {
    ColliderState* cs = stateOf(*c);
    if (!cs || (meshesOnly && !dynamic_cast<MeshCollider*>(c))) continue;
    cs->dirty = true;
    structureDirty = true;
  }
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
  if (stateOf(c)) return;
  // Held by pointer, so the record keeps its address as the list grows; the collider and the
  // body's lists refer to it.
  auto owned = std::make_unique<ColliderState>();
  ColliderState& cs = *owned;
  cs.serial = records.nextSerial++;
  cs.collider = &c;
  cs.transform = &c.transform();
  stateOf(c) = &cs;
  records.colliders.push_back(std::move(owned));
  structureDirty = true;
  movedColliders.add(cs, c.transform(), c.object().scene().engine());
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
  ColliderState* cs = stateOf(c);
  if (!cs) return;
  stateOf(c) = nullptr;
  unlink(*cs);
  triggers.forget(cs->serial);
  movedColliders.remove(*cs, c.transform());
  // Frees the record, so it comes last, after the world, the overlaps and the moved list have let
  // go of it.
  std::erase_if(records.colliders, [cs](const auto& s) { return s.get() == cs; });
}

void PhysicsWorld::Impl::colliderChanged(Collider& c) {
  ColliderState* cs = stateOf(c);
  if (!cs) return;
  // A collider that is no longer live leaves at once. A live one is only marked, so several
  // changes before a sync cost one relink.
  if (!isLive(c)) {
    cs->dirty = false;
    if (cs->linked) {
      unlink(*cs);
      triggers.dropOverlapsOf(cs->serial);  // the other sides hear it leave
    }
    return;
  }
  cs->dirty = true;
  structureDirty = true;
}

// Links colliders that joined, changed or lost their body, and rebuilds the
// compounds whose solids changed.
void PhysicsWorld::Impl::syncStructure() {
  if (structureDirty) {
    structureDirty = false;
    for (auto& cs : records.colliders) {
      if (!cs->dirty) continue;
      cs->dirty = false;
      // Does nothing for a collider that was not linked, so new and changed ones take the same
      // path.
      unlink(*cs);
      if (isLive(*cs->collider)) link(*cs);
    }
  }
  // Runs after all the linking, which only marks compounds: five new solids on one body share a
  // single rebuild.
  for (auto& b : records.bodies)
    if (b->compoundDirty) rebuildCompound(*b);
}

}  // namespace engine
